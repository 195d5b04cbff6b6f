#pragma once
#include "domain/records/AuditTrail.h"

#include <QString>
#include <QStringList>

class CDbConnection;

// What the database would refuse in a change, told before it is sent, in the
// operator's words: data-driven from the tables' column types and keys.

// The column each '?' of the statement fills, in order: every column of the
// table for an insert, the set columns and then the where columns for an
// update, the where columns for a delete ("rtrim(用户名)" names 用户名).
QStringList StatementColumns(const AuditedStatement& statement);

// Each number column's value: "X不能为空！" when empty, "X必须是整数！" for an
// integer column that holds no whole number, "X超出范围！" beyond 32 bits,
// "X必须是数字！" for a money column that holds no number; joined, in column order.
QString ValueReasons(const AuditedStatement& statement, const StatementParams& params);

// For an insert into a table with a key, a row already stored under the same
// key: "该员工YYYY年M月已有考勤记录！" (a key of 员工号, 年 and 月), "员工号N已经
// 存在！" (员工), "该员工已有资源记录！" (a key of 员工号 in another table), else
// "<column>N已经存在！". Empty when there is none or the values are not checked
// (other statements, a read that failed).
QString DuplicateKeyReason(CDbConnection& connection, const AuditedStatement& statement, const StatementParams& params);
