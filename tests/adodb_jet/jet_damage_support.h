#pragma once
// Helpers of the damaged-file tests: reading the raw pages of a Jet 4 file
// (what kind each page is, which table owns it) so that damage can be aimed
// at one kind of page, and rows turned into comparable texts.
#include "jet_test_support.h"

#include <QByteArray>
#include <QString>
#include <algorithm>
#include <set>
#include <vector>

namespace jettest {

constexpr int JetPage = 4096;

inline uint16_t le16(const QByteArray& b, qsizetype at)
{
    return uint16_t(uchar(b[at]) | uchar(b[at + 1]) << 8);
}

inline uint32_t le32(const QByteArray& b, qsizetype at)
{
    return uint32_t(uchar(b[at])) | uint32_t(uchar(b[at + 1])) << 8 | uint32_t(uchar(b[at + 2])) << 16
           | uint32_t(uchar(b[at + 3])) << 24;
}

enum class PageKind {
    Header,             // page 0
    CatalogDefinition,  // page 2
    CatalogData,        // rows of MSysObjects
    Definition,         // a user table's definition
    Data,               // rows of a user table
    LongValue,          // memo and OLE data
    UsageMap,           // rows holding page maps, and map pages of indirect maps
    Other,
};

struct PageInfo {
    PageKind kind = PageKind::Other;
    uint32_t owner = 0;      // data pages: the definition page of their table
    bool movedRows = false;  // data pages: holds pointers of moved rows
};

// What each whole page of `file` is, as the Jet 4 writer lays files out.
inline std::vector<PageInfo> pageMap(const QByteArray& file)
{
    const int pages = int(file.size() / JetPage);
    std::set<uint32_t> mapRowPages;
    for (int p = 0; p < pages; ++p)
        if (uchar(file[p * JetPage]) == 0x02) {
            mapRowPages.insert(le32(file, p * JetPage + 55) >> 8);
            mapRowPages.insert(le32(file, p * JetPage + 59) >> 8);
        }
    std::vector<PageInfo> info(static_cast<size_t>(pages));
    for (int p = 0; p < pages; ++p) {
        const qsizetype at = qsizetype(p) * JetPage;
        PageInfo& i = info[size_t(p)];
        const uchar type = uchar(file[at]);
        if (p == 0)
            i.kind = PageKind::Header;
        else if (type == 0x02)
            i.kind = p == 2 ? PageKind::CatalogDefinition : PageKind::Definition;
        else if (type == 0x05)
            i.kind = PageKind::UsageMap;
        else if (type == 0x01 && file.mid(at + 4, 4) == "LVAL")
            i.kind = PageKind::LongValue;
        else if (type == 0x01 && mapRowPages.count(uint32_t(p)))
            i.kind = PageKind::UsageMap;
        else if (type == 0x01 && le32(file, at + 4) == 2)
            i.kind = PageKind::CatalogData;
        else if (type == 0x01 && le32(file, at + 4) != 0)
            i.kind = PageKind::Data;
        if (i.kind == PageKind::Data) {
            i.owner = le32(file, at + 4);
            const int rows = le16(file, at + 12);
            for (int r = 0; r < rows; ++r)
                i.movedRows = i.movedRows || (le16(file, at + 14 + 2 * r) & 0xC000) == 0x4000;
        }
    }
    return info;
}

inline std::vector<int> pagesOf(const std::vector<PageInfo>& map, std::initializer_list<PageKind> kinds)
{
    std::vector<int> pages;
    for (size_t p = 0; p < map.size(); ++p)
        if (std::find(kinds.begin(), kinds.end(), map[p].kind) != kinds.end())
            pages.push_back(int(p));
    return pages;
}

// A value as text that tells types, Null and binary data apart.
inline QString valueText(const Variant& v)
{
    if (v.isNull())
        return QStringLiteral("<null>");
    if (v.type() == automation::VarType::ByteArray)
        return QStringLiteral("0x") + QString::fromLatin1(v.toBytes().toHex());
    return QString::number(int(v.type())) + QLatin1Char(':') + v.toString();
}

// The rows of a recordset as texts, sorted: the same rows in another order
// (pages of one table swapped) compare equal.
inline std::vector<QString> sortedRowTexts(adodb::Recordset& rs)
{
    std::vector<QString> rows;
    for (const auto& row : readAll(rs)) {
        QString text;
        for (const Variant& v : row)
            text += valueText(v) + QLatin1Char('|');
        rows.push_back(text);
    }
    std::sort(rows.begin(), rows.end());
    return rows;
}

}  // namespace jettest
