#ifndef APPDEFAULTS_H
#define APPDEFAULTS_H

#include <QString>

// Writes the default files of an application directory (see tools/mkappdir). Returns false and
// fills error when a file cannot be written.
bool writeApplicationDefaults(const QString& appDir, QString* error);

// The skin pictures of ./images, drawn by the program itself.
bool writeSkinPictures(const QString& imagesDir, QString* error);

#endif // APPDEFAULTS_H
