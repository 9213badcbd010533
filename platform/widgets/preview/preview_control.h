#pragma once
// The grid's print-preview control: a print preview with its own toolbar
// ("Page Set&up...", "&Print...", "&Close" unless its texts are set). It
// shows what a grid hands it (showTable) through the one rendering path.
// Closing from the toolbar raises closeClicked(); printing from it raises
// printed() with the printer used, only once the pages are printed (a
// failure is shown to the user and raises nothing). Page Setup's
// orientation and paper serve the preview and the print it starts.
#include "widgets/preview/widgets_preview_export.h"
#include "print_table.h"

#include "automation/property_bag.h"
#include "automation/variant.h"

#include <QFont>
#include <QPrinter>
#include <QWidget>

class QAction;
class QPrintPreviewWidget;
class QToolBar;

namespace preview {

class WIDGETS_PREVIEW_EXPORT PreviewControl final : public QWidget, public automation::Object {
    Q_OBJECT
public:
    explicit PreviewControl(QWidget* parent = nullptr);
    ~PreviewControl() override;

    // The persisted texts of the toolbar's buttons and its font.
    QString pageSetupText() const;
    void setPageSetupText(const QString& text);
    QString printText() const;
    void setPrintText(const QString& text);
    QString closeButtonText() const;
    void setCloseButtonText(const QString& text);
    QFont toolbarFont() const;
    void setToolbarFont(const QFont& font);

    // The persisted properties "pagesetuptext", "printtext",
    // "closebuttontext" and "toolbarfont" (a font object); a missing key
    // gives the default, a default value is not stored.
    void readProperties(const automation::PropertyBag& bag);
    void writeProperties(automation::PropertyBag& bag) const;

    // Place and size in twips.
    void Move(double left, double top, double width, double height);

    void showTable(const PrintTable& table);
    int pageCount() const;

signals:
    void closeClicked();
    void printed(QPrinter* printer);

private:
    void print();
    void setUpPage();

    QToolBar* m_toolbar;
    QAction* m_pageSetup;
    QAction* m_print;
    QAction* m_close;
    std::unique_ptr<QPrinter> m_printer;
    QPrintPreviewWidget* m_preview;
    PrintTable m_table;
};

}  // namespace preview
