#pragma once

#include <QString>

// The texts of the progress view.

// The integer part of progress x 100 (double arithmetic, truncated) and "%": 29 / 100 reads 28%.
QString progressPercentText(double progress);

// "Converting page " + the number of pages listed so far + "...".
QString convertingPageText(qsizetype pagesListed);
