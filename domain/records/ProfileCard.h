#pragma once
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

class CDbConnection;

// One person on one page: what the card of an employee shows, read in one
// snapshot. The ID and bank account numbers are masked (MaskedNumber).
struct CardSection
{
    QString caption;
    QStringList headers;
    std::vector<QStringList> rows;  // each as long as headers
};

struct ProfileCard
{
    QString title;  // "员工档案卡 员工号 姓名"
    std::vector<CardSection> sections;
};

// The employee's card with the year's attendance and leave sums; none when
// there is no such employee or it cannot be read.
std::optional<ProfileCard> LoadProfileCard(CDbConnection& connection, const QString& number, int year);
