#pragma once
// Operators written straight into a test database, and logged in on its connection.
#include "base/PasswordHash.h"
#include "data/DbRecordset.h"
#include "domain/records/LoginCheck.h"
#include "domain/records/Roles.h"
#include "tests/support/TestDatabase.h"

inline const QString kTestOperatorPassword = QStringLiteral("Geheim-12345");

inline bool AddOperator(TestDatabase& db, const QString& name, Role role,
                        const QString& password = kTestOperatorPassword)
{
    return db.Exec(QStringLiteral("insert into 操作用户 values ('%1', '%2')").arg(name, HashPassword(password))) &&
           db.Exec(QStringLiteral("insert into 操作员角色 values ('%1', '%2')").arg(name, RoleName(role)));
}

// The operator with the role, logged in on the database's connection.
inline bool Admit(TestDatabase& db, const QString& name, Role role, const QString& password = kTestOperatorPassword)
{
    CDbRecordset rs;
    rs.SetConnection(&db.Connection());
    return AddOperator(db, name, role, password) && CheckOperatorLogin(db.Connection(), rs, name, password);
}
