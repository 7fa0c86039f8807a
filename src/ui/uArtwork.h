// The program's own pictures, drawn at run time with QPainter: the window and tray icon (a
// cube of nine-sticker faces) and the splash picture. Nothing is read from files.
#pragma once

#include <QIcon>
#include <QPixmap>

QIcon ProgramIcon();
QPixmap SplashPicture(int Width, int Height);
