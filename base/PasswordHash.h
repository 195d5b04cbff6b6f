#pragma once
#include <QByteArray>
#include <QString>

#include <string>

// Operator passwords are stored as argon2id hashes in libsodium's string form.

// The hash of a password, or empty text when hashing failed (out of memory).
QString HashPassword(const QString& password);

// Whether a stored value is a hash (rather than a password from an older database).
bool IsPasswordHash(const QString& stored);

// Whether the password matches the stored hash.
bool VerifyPassword(const QString& hash, const QString& password);

// A fixed hash with HashPassword's parameters, of a password nobody knows, for the
// verification an attempt without a hash of its own still runs so that every
// attempt takes the same time. The result of checking against it is never used.
const QString& DummyPasswordHash();

// A new password of length letters and digits from the system's random source
// (no 0/O, 1/l/I: it is read off a screen and typed), or empty text when that failed.
QString RandomPassword(int length);

// Overwrites a password's characters (when this is their only copy) and empties
// it, so that the memory it leaves holds no password.
void WipeText(QString& text);
void WipeBytes(QByteArray& bytes);
void WipeBytes(std::string& bytes);

// Switches core dumps off for the process (not dumpable, core size 0), so that
// no dump holds the passwords it has read. Called first thing by the program and
// quorvan-admin; false when the system refused.
bool KeepSecretsOutOfCoreDumps();
