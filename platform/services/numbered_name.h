#pragma once

#include <QString>

// The numbering of file names that are taken: photo.png, photo (1).png, photo (2).png, ...
// Pure functions, any thread.
namespace services {

struct FileNameParts {
    QString stem;       // "photo" of photo.png, "archive.tar" of archive.tar.gz, "README", ".hidden"
    QString extension;  // ".png", ".gz"; empty when the name has no "." after its first character
};

// Splits at the last "." when it stands after the first character.
FileNameParts splitFileName(const QString& name);

// The name itself for n = 0, else stem + " (" + n + ")" + extension.
QString numberedFileName(const FileNameParts& parts, int n);

// Where a numbered sequence goes on from `name`: "photo (2).png" is number 2 of photo.png, any other
// name number 0 of itself.
struct NumberedName {
    FileNameParts base;
    int number = 0;
};
NumberedName parseNumberedName(const QString& name);

}  // namespace services
