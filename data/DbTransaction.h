#pragma once
class CDbConnection;

// One transaction on the shared connection: begun on construction, rolled back
// on destruction unless committed. A begin or commit that fails is reported like
// any failed statement; the rollback is quiet.
class CDbTransaction {
public:
    explicit CDbTransaction(CDbConnection& connection);
    ~CDbTransaction();
    CDbTransaction(const CDbTransaction&) = delete;
    CDbTransaction& operator=(const CDbTransaction&) = delete;

    // Whether the transaction began and is still open.
    bool IsActive() const { return m_bActive; }
    // False when it was not active or the commit failed (it is then rolled back).
    bool Commit();

private:
    CDbConnection& m_connection;
    bool m_bActive;
};
