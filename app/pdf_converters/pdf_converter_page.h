#pragma once

#include <memory>

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QWidget>

#include "frame/page.h"
#include "pdf_converters/pdf_converter_controller.h"
#include "state/controller.h"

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
    void convert();

    PdfConverterController* m_controller;
};

// The page object of a row: makes a fresh state, with the row's controller from the registry.
template <class Controller>
class PdfConverterPage : public morphello::Page {
public:
    QWidget* build() override {
        return new PdfConverterPageState(state::put<Controller>(std::make_unique<Controller>()));
    }
};

class PdfToPngPage final : public PdfConverterPage<PdfToPngController> {};
class PdfToJpgPage final : public PdfConverterPage<PdfToJpgController> {};
class PdfToGifPage final : public PdfConverterPage<PdfToGifController> {};
class PdfToTiffPage final : public PdfConverterPage<PdfToTiffController> {};
class PdfToBmpPage final : public PdfConverterPage<PdfToBmpController> {};
