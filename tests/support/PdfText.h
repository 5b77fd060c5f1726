#pragma once

#include <QString>

namespace zav::test {

// The text of a PDF file as pdftotext lays it out (-layout): what a reader of the page sees.
QString pdfText(const QString& file);

}  // namespace zav::test
