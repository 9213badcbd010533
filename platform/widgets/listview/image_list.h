#pragma once
// The image list: pictures of one size looked up by key, as list views and
// image controls take them. Looking up a key it does not hold raises run-time
// error 35601 ("Element not found").
#include "widgets/listview/widgets_listview_export.h"
#include <QIcon>
#include <QPixmap>
#include <QSize>
#include <QStringList>
#include <map>

namespace widgets {

class WIDGETS_LISTVIEW_EXPORT ImageList {
public:
    explicit ImageList(QSize imageSize = QSize(16, 16)) : m_size(imageSize) {}

    QSize imageSize() const { return m_size; }
    // Adds a picture under a key; raises 35602 when the key is taken.
    void add(const QString& key, const QPixmap& picture);
    bool contains(const QString& key) const { return m_images.count(key) != 0; }
    int count() const { return int(m_keys.size()); }
    QStringList keys() const { return m_keys; }  // in the order added

    QPixmap picture(const QString& key) const;  // raises 35601 for an unknown key
    QIcon icon(const QString& key) const;       // raises 35601 for an unknown key

private:
    QSize m_size;
    QStringList m_keys;
    std::map<QString, QPixmap> m_images;
};

}  // namespace widgets
