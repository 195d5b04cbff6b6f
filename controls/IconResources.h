#pragma once
#include <QIcon>
#include <QPixmap>
#include <QSize>

// The program's icon resources by id (128 program, 158 cancel, 159 OK, 160 exit,
// 161 query, 162 modify, 163 add, 164 delete, 191 print), each one 32 x 32 image.
// An unknown id gives a null icon or pixmap.
QIcon LoadIconResource(int id);
// The program icon of every window: the picture of icon 128 drawn at 48, 128 and 256 pixels.
QIcon ProgramIcon();
QPixmap LoadIconPixmap(int id, QSize size);
