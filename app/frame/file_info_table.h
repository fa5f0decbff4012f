#pragma once

#include <QWidget>

#include "frame/file_details.h"

namespace morphello {

// A card with one row per entry of `details`: "File Name" (left out when empty), "File Size", "File
// Type", "Extension" (left out when empty), "Date Taken"; each the label at the left and the value
// right-aligned on one line, cut with an ellipsis. Built from its fields, holds no state. UI thread.
class FileInfoTable : public QWidget {
    Q_OBJECT
public:
    explicit FileInfoTable(FileDetails details, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};

}  // namespace morphello
