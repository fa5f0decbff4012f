#pragma once

#include <QAbstractButton>

#include "frame/file_details.h"

namespace morphello {

// The small pill in the bottom-right corner of its parent (the preview box) that names the picked
// file's extension; a tap opens the "File details" sheet with the file's details. Without a file it
// is hidden and takes no space. To assistive technology it is a button named "File details",
// described by the extension; Tab reaches it, Space, Enter or Return press it. UI thread only.
class FileDetailsChip : public QAbstractButton {
    Q_OBJECT
public:
    FileDetailsChip(bool hasFile, FileDetails details, QWidget* parent = nullptr);

    const FileDetails& details() const { return m_details; }
    QSize sizeHint() const override;

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void placeInCorner();

    bool m_hasFile;
    FileDetails m_details;
    QObject* m_watched = nullptr;
};

// Opens the modal "File details" sheet on the navigator nearest to `context`: a header with a
// document icon, "File details", "Information about the selected file" and a close button
// ("Close"), over a FileInfoTable of `details`. A tap outside closes it too. UI thread only.
void showFileDetailsSheet(const QWidget* context, FileDetails details);

}  // namespace morphello
