#pragma once
// Printing in tests: a print-dialog service that prints into a PDF file
// instead of asking, and the page count and page texts of a PDF file
// (poppler's pdfinfo and pdftotext).
#include "widgets/preview/print_dialog_service.h"

#include <QPrinter>
#include <QProcess>
#include <QSizeF>
#include <QString>
#include <optional>

namespace testsupport {

// Prints into a PDF file instead of asking; the orientation and paper the
// "user" chooses in either dialog, when set, are applied to the printer.
class PdfPrintDialogs final : public preview::PrintDialogService {
public:
    explicit PdfPrintDialogs(QString path) : m_path(std::move(path)) {}
    bool choosePrinter(QPrinter& printer, QWidget*) override
    {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(m_path);
        ++asked;
        choose(printer);
        return answer;
    }
    bool setUpPage(QPrinter& printer, QWidget*) override
    {
        if (answer)
            choose(printer);
        return answer;
    }
    bool answer = true;
    int asked = 0;
    std::optional<QPageLayout::Orientation> orientation;
    std::optional<QPageSize::PageSizeId> paper;

private:
    void choose(QPrinter& printer) const
    {
        if (orientation)
            printer.setPageOrientation(*orientation);
        if (paper)
            printer.setPageSize(QPageSize(*paper));
    }
    QString m_path;
};

// The size of a PDF file's first page in points (poppler's pdfinfo).
inline QSizeF pdfPageSize(const QString& path)
{
    QProcess p;
    p.start(QStringLiteral("pdfinfo"), {path});
    p.waitForFinished();
    for (const QString& line : QString::fromUtf8(p.readAllStandardOutput()).split(QLatin1Char('\n'))) {
        if (line.startsWith(QStringLiteral("Page size:"))) {
            const QStringList parts = line.mid(10).simplified().split(QLatin1Char(' '));
            if (parts.size() >= 3)
                return QSizeF(parts[0].toDouble(), parts[2].toDouble());
        }
    }
    return {};
}

// Page count and the text of one page of a PDF file (poppler's tools).
inline int pdfPages(const QString& path)
{
    QProcess p;
    p.start(QStringLiteral("pdfinfo"), {path});
    p.waitForFinished();
    for (const QString& line : QString::fromUtf8(p.readAllStandardOutput()).split(QLatin1Char('\n'))) {
        if (line.startsWith(QStringLiteral("Pages:")))
            return line.mid(6).trimmed().toInt();
    }
    return -1;
}

inline QString pdfPageText(const QString& path, int page)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"),
            {QStringLiteral("-layout"), QStringLiteral("-f"), QString::number(page), QStringLiteral("-l"),
             QString::number(page), path, QStringLiteral("-")});
    p.waitForFinished();
    return QString::fromUtf8(p.readAllStandardOutput());
}

}  // namespace testsupport
