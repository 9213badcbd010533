#pragma once
// The common controls' list view in report view: column headers with widths
// in twips and an alignment (left, right, centred), items with unique keys
// and a tag text, an item text in the first column, sub-items
// in the others, a small icon per item taken from an image list by key, and
// scrolling an item into view. Items live in ListItemsModel, a table model
// (one row per item, one column per header).
#include "widgets/listview/widgets_listview_export.h"
#include "image_list.h"

#include <QAbstractTableModel>
#include <QTreeView>
#include <vector>

namespace widgets {

class WIDGETS_LISTVIEW_EXPORT ListItemsModel : public QAbstractTableModel {
    Q_OBJECT
public:
    static constexpr int KeyRole = Qt::UserRole + 1;       // the item's key
    static constexpr int IconKeyRole = Qt::UserRole + 2;   // the image-list key of its small icon
    static constexpr int TagRole = Qt::UserRole + 3;       // the item's tag text

    explicit ListItemsModel(QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    void setImageList(const ImageList* images);
    int addColumn(const QString& text);
    void clearColumns();
    // lvwColumnLeft, lvwColumnRight, lvwColumnCenter as Qt alignments.
    Qt::Alignment columnAlignment(int column) const;
    void setColumnAlignment(int column, Qt::Alignment alignment);

    int addItem(const QString& key, const QString& text);  // raises 35602 for a key already there
    void clearItems();
    int indexOfKey(const QString& key) const;  // -1 when absent (exact, case-sensitive)
    const QString& key(int item) const;
    const QString& text(int item) const;
    QString subItem(int item, int n) const;
    void setSubItem(int item, int n, const QString& text);
    const QString& smallIcon(int item) const;
    void setSmallIcon(int item, const QString& imageKey);  // raises 35601 for a key not in the image list
    const QString& tag(int item) const;
    void setTag(int item, const QString& tag);

private:
    struct Item {
        QString key;
        QString text;
        QString smallIcon;
        QString tag;
        QStringList subItems;  // index 0 is sub-item 1
    };
    const Item& at(int item) const;
    Item& at(int item);

    QStringList m_headers;
    QList<Qt::Alignment> m_alignments;
    std::vector<Item> m_items;
    const ImageList* m_images = nullptr;
};

class WIDGETS_LISTVIEW_EXPORT ListView : public QTreeView {
    Q_OBJECT
public:
    explicit ListView(QWidget* parent = nullptr);

    // The image list of the small icons (not owned; must outlive the view).
    void setSmallIcons(const ImageList* images);

    int addColumn(const QString& text, double widthTwips = 1440,
                  Qt::Alignment alignment = Qt::AlignLeft);
    int headerCount() const { return m_model->columnCount(); }
    double columnWidthTwips(int column) const;
    void setColumnWidthTwips(int column, double twips);
    // The control's own width in twips (what the form set).
    double widthTwips() const;

    int addItem(const QString& key, const QString& text = {});  // index of the new item
    void clearItems() { m_model->clearItems(); }
    int itemCount() const { return m_model->rowCount(); }
    int indexOfKey(const QString& key) const { return m_model->indexOfKey(key); }
    QString itemKey(int item) const { return m_model->key(item); }
    QString itemText(int item) const { return m_model->text(item); }
    QString subItem(int item, int n) const { return m_model->subItem(item, n); }
    void setSubItem(int item, int n, const QString& text) { m_model->setSubItem(item, n, text); }
    QString smallIcon(int item) const { return m_model->smallIcon(item); }
    void setSmallIcon(int item, const QString& imageKey) { m_model->setSmallIcon(item, imageKey); }
    QString tag(int item) const { return m_model->tag(item); }
    void setTag(int item, const QString& tag) { m_model->setTag(item, tag); }
    Qt::Alignment columnAlignment(int column) const { return m_model->columnAlignment(column); }
    void ensureVisible(int item);

    ListItemsModel* items() const { return m_model; }

private:
    ListItemsModel* m_model;
    QList<double> m_widths;  // as set, in twips
};

}  // namespace widgets
