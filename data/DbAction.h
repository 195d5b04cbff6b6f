#pragma once

class CDbConnection;

// One operator command on the database (opening a screen, a button, the
// login's OK): it starts afresh, and at its first fault it shows that fault once
// and sends nothing more (CDbConnection). Actions opened within an action are
// part of it. A null connection makes an action without a database.
class CDbAction
{
public:
    explicit CDbAction(CDbConnection* connection);
    ~CDbAction();
    CDbAction(const CDbAction&) = delete;
    CDbAction& operator=(const CDbAction&) = delete;

    // Whether the action has met a fault: what follows must not reach the
    // database, reload a list or clear the entries.
    bool Faulted() const;

private:
    CDbConnection* m_pConnection;
};

// A handler (of a button, say) that runs as one action on the connection.
template <class Handler>
auto AsAction(CDbConnection* connection, Handler handler)
{
    return [connection, handler] {
        CDbAction action(connection);
        handler();
    };
}

// Within it, a fault is noted (a lost connection is reopened by the next action)
// but neither shown nor the end of the action: for a change that the program
// makes on its own account and that may fail without a word.
class CQuietFaults
{
public:
    explicit CQuietFaults(CDbConnection& connection);
    ~CQuietFaults();
    CQuietFaults(const CQuietFaults&) = delete;
    CQuietFaults& operator=(const CQuietFaults&) = delete;

private:
    CDbConnection& m_connection;
};
