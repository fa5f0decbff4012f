#pragma once

#include <optional>

#include <QCoro/QCoroTask>
#include <QImage>
#include <QString>
#include <QWidget>

namespace morphello {

// The width in physical pixels at which a preview decodes: the region's width when bounded, else its
// height when bounded, else 400; times the device pixel ratio; clamped to 1..1600 and rounded (halves
// away from zero).
int previewDecodeWidth(std::optional<qreal> maxWidth, std::optional<qreal> maxHeight, qreal devicePixelRatio);

// The picture of the file at `path`, as shown (its orientation applied), `decodeWidth` pixels wide
// with its height in proportion, or its own size when it is narrower (never enlarged: drawing scales
// it). JPEG decodes at the nearest DCT scale at or above that width. Runs in a worker; throws
// services::FileError or imaging::ImageError, or std::runtime_error when the file is no picture.
QImage decodePreview(QString path, int decodeWidth);

// A picked image drawn from its file, fitted by contain (scaled to fit, proportions kept, centred),
// decoded in a worker at the width previewDecodeWidth gives for its size, again when the path or that
// width changes. Until the picture is ready it shows the 96 x 96 upload animation; when the file
// cannot be read or decoded, the 90 x 90 still picture in grey. To assistive technology it is an image
// named after the file. UI thread only.
class PreviewImage : public QWidget {
    Q_OBJECT
public:
    explicit PreviewImage(QString path, QWidget* parent = nullptr);

    const QString& path() const { return m_path; }
    enum class Phase { Loading, Shown, Failed };
    Phase phase() const { return m_phase; }
    // The decoded picture (null until shown) and the width it was asked for (0 before).
    const QImage& picture() const { return m_picture; }
    int requestedWidth() const { return m_requestedWidth; }

signals:
    // The phase changed (the picture came, or the decode failed).
    void phaseChanged();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void request();
    QCoro::Task<> load(QString path, int width, int generation);
    void setPhase(Phase phase);

    QString m_path;
    Phase m_phase = Phase::Loading;
    QImage m_picture;
    int m_requestedWidth = 0;
    int m_generation = 0;
    QWidget* m_placeholder = nullptr;
};

}  // namespace morphello
