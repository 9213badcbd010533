/*
 * Stores pictures under unique keys, keeps the order they were added in apart, and raises control
 * errors for duplicate or unknown keys.
 */
#include "image_list.h"

#include "widgets/common/control_errors.h"


namespace widgets {

void ImageList::add(const QString& key, const QPixmap& picture)
{
    // The check comes before either container changes, so a duplicate leaves m_keys and m_images
    // as they were.
    if (contains(key))
        throw controlError(kKeyNotUnique);
    m_keys.append(key);
    m_images.emplace(key, picture);
}

QPixmap ImageList::picture(const QString& key) const
{
    const auto it = m_images.find(key);
    if (it == m_images.end())
        throw controlError(kElementNotFound);
    return it->second;
}

QIcon ImageList::icon(const QString& key) const
{
    return QIcon(picture(key));
}

}  // namespace widgets
