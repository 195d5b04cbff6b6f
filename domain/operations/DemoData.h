#pragma once

class CDbConnection;

// Lookup rows and a small demo workforce with attendance, leave, training,
// resources, party and union rows, and salaries computed by the program's own
// computation. False when a statement was refused.
bool InsertDemoData(CDbConnection& connection);
