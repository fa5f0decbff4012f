#pragma once

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QWidget>

#include "pdf_converters/pdf_converter_controller.h"

// The screen of a PDF row: the title bar ("PDF" -> target word, back arrow) over one of three views
// chosen from the controller: progress while converting, the results grid with "Download ZIP" once
// pages exist, else the pick view. It holds nothing but its controller, which outlives it. UI thread.
class PdfConverterPageState : public QWidget {
    Q_OBJECT
public:
    explicit PdfConverterPageState(PdfConverterController* controller, QWidget* parent = nullptr);
    // Leaving the screen for good: the results go and a running conversion stops.
    ~PdfConverterPageState() override;

    PdfConverterController* controller() const { return m_controller; }

    void onBackPressed();
    QCoro::Task<> downloadZip();
    void openGallery(int index);

private:
    QWidget* buildBody();
    QWidget* buildProgressView();
    QWidget* buildResultsView();
    QWidget* buildPickView();
    QWidget* buildPageCell(int index);
    // Whether the page is still on its navigator, covered by another route or not.
    bool isStillShown() const;

    PdfConverterController* m_controller;
};
