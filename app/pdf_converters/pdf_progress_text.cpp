/*
 * Builds the progress view's two texts: a truncated percentage and a page counter.
 */
#include "pdf_converters/pdf_progress_text.h"

QString progressPercentText(double progress) {
    return QString::number(int64_t(progress * 100)) + "%";
}

QString convertingPageText(qsizetype pagesListed) {
    return "Converting page " + QString::number(pagesListed) + "...";
}
