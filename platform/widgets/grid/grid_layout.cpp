// Layout files: a versioned JSON document (see README.md). A file is read
// and checked whole before anything of it is applied, so a damaged or
// foreign file leaves the grid as it was.
#include "grid_control.h"
#include "grid_view.h"

#include "widgets/common/control_errors.h"

#include "automation/atomic_file.h"

#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTableView>
#include <algorithm>

namespace gridex {

namespace {

// readLayoutDocument compares the format string exactly, and the version must equal kVersion.
const QString kFormat = QStringLiteral("Meridel grid layout");
constexpr int kVersion = 1;
constexpr int32_t kBadFileFormat = 321;

automation::RuntimeError badLayout(const QString& path, const QString& why)
{
    // The message carries both the path and the reason, under the one error number used for every
    // layout problem.
    return automation::RuntimeError(kBadFileFormat, QStringLiteral("Invalid file format: %1 (%2)").arg(path, why));
}

}  // namespace

// A layout file read and checked whole, ready to apply.
struct LayoutFile {
    struct Column {
        // The model column that the entry's key resolves to.
        int column = -1;
        QString caption;
        int position = 0;
        int width = 0;
        bool visible = true;
        int editKind = EditKind::TextBox;
    };
    std::vector<Column> columns;
    // Each sort key refers to a model column index, resolved from its key.
    std::vector<SortKey> sortKeys;
    bool multiSelect = false;
    bool highlight = false;
    bool rowHeaders = false;
    QString caption;
    QString noRowsText;
    uint32_t colour = 0;
};

namespace {

// The document, once it is a grid layout of this version.
QJsonObject readLayoutDocument(const QString& path)
{
    QFile file(path);
    // Existence is checked before opening, so a missing file raises FileNotFound rather than a
    // path or access error.
    if (!file.exists())
        throw automation::RuntimeError(automation::errc::FileNotFound, QStringLiteral("File not found: %1").arg(path));
    if (!file.open(QIODevice::ReadOnly))
        throw automation::RuntimeError(automation::errc::PathFileAccessError,
                                       QStringLiteral("Path/File access error: %1").arg(path));
    QJsonParseError parseError;
    const QJsonDocument json = QJsonDocument::fromJson(file.readAll(), &parseError);
    // A parse failure and a top level that is not an object both give the same "not a JSON object"
    // reason.
    if (parseError.error != QJsonParseError::NoError || !json.isObject())
        throw badLayout(path, QStringLiteral("not a JSON object"));
    const QJsonObject doc = json.object();
    if (doc.value(QStringLiteral("format")).toString() != kFormat)
        throw badLayout(path, QStringLiteral("not a grid layout"));
    const QJsonValue version = doc.value(QStringLiteral("version"));
    // The version must be a JSON number whose whole value is 1; a string "1" and the number 2 are
    // both rejected.
    if (!version.isDouble() || version.toInt() != kVersion)
        throw badLayout(path, QStringLiteral("layout version %1 is not %2").arg(version.toVariant().toString()).arg(kVersion));
    return doc;
}

std::vector<LayoutFile::Column> readColumns(const QJsonObject& doc, const QString& path, const GridModel& model,
                                            bool strictColumns)
{
    const QJsonValue columnsValue = doc.value(QStringLiteral("columns"));
    // An empty column array is accepted and leaves every column where it is.
    if (!columnsValue.isArray())
        throw badLayout(path, QStringLiteral("no column list"));
    std::vector<LayoutFile::Column> entries;
    for (const QJsonValue& v : columnsValue.toArray()) {
        // toObject on a non-object gives an empty object, so the check below catches a non-object
        // entry along with any missing field.
        const QJsonObject o = v.toObject();
        const QJsonValue key = o.value(QStringLiteral("key")), position = o.value(QStringLiteral("position")),
                         width = o.value(QStringLiteral("width")), visible = o.value(QStringLiteral("visible")),
                         caption = o.value(QStringLiteral("caption")), edit = o.value(QStringLiteral("editKind"));
        // All six fields are required, each with its JSON type.
        if (!v.isObject() || !key.isString() || !position.isDouble() || !width.isDouble() || !visible.isBool() ||
            !caption.isString() || !edit.isDouble())
            throw badLayout(path, QStringLiteral("a column entry is incomplete"));
        const int editKind = edit.toInt(-1);
        // The defaults of -1 and 0 turn fractional numbers into failures: width 12.5 gives -1 and
        // position 2.5 gives 0, and both are rejected, as is position 0.
        if (width.toInt(-1) < 0 || position.toInt(0) < 1 ||
            (editKind != EditKind::TextBox && editKind != EditKind::None && editKind != EditKind::DropDownGrid))
            throw badLayout(path, QStringLiteral("column %1 has a value out of range").arg(key.toString()));
        const int column = model.columnOfKey(key.toString());
        // A key the grid lacks aborts the whole load in strict mode; otherwise only that entry is
        // skipped.
        if (column < 0) {
            if (strictColumns)
                throw badLayout(path, QStringLiteral("the grid has no column %1").arg(key.toString()));
            continue;
        }
        entries.push_back({column, caption.toString(), position.toInt(), width.toInt(), visible.toBool(), editKind});
    }
    return entries;
}

std::vector<SortKey> readSortKeys(const QJsonObject& doc, const QString& path, const GridModel& model,
                                  bool strictColumns)
{
    std::vector<SortKey> sortKeys;
    const QJsonValue sortValue = doc.value(QStringLiteral("sortKeys"));
    // The sort keys are optional; when they are absent, toArray yields an empty list, and
    // applyLayout then clears the grid's sort keys.
    if (!sortValue.isUndefined() && !sortValue.isArray())
        throw badLayout(path, QStringLiteral("the sort keys are not a list"));
    for (const QJsonValue& v : sortValue.toArray()) {
        const QJsonObject o = v.toObject();
        // The defaults 0 and -1 fall outside the accepted sets, so an order or kind that is
        // missing or fractional is rejected; order must be 1 or -1, and kind 0 or 1.
        const int order = o.value(QStringLiteral("order")).toInt(0), kind = o.value(QStringLiteral("kind")).toInt(-1);
        if (!o.value(QStringLiteral("key")).isString() || (order != 1 && order != -1) || (kind != 0 && kind != 1))
            throw badLayout(path, QStringLiteral("a sort key is not valid"));
        const int column = model.columnOfKey(o.value(QStringLiteral("key")).toString());
        if (column < 0) {
            if (strictColumns)
                throw badLayout(path, QStringLiteral("the grid has no column %1").arg(o.value(QStringLiteral("key")).toString()));
            continue;
        }
        sortKeys.push_back({column, order, kind});
    }
    return sortKeys;
}

// The settings the file names, over `layout`'s (the grid's own, for those it leaves out).
void readSettings(const QJsonObject& doc, const QString& path, LayoutFile& layout)
{
    const QJsonValue settingsValue = doc.value(QStringLiteral("settings"));
    // An absent settings object reads as empty, so every setting keeps the value that `layout`
    // already holds.
    if (!settingsValue.isUndefined() && !settingsValue.isObject())
        throw badLayout(path, QStringLiteral("the settings are not an object"));
    const QJsonObject settings = settingsValue.toObject();
    // Each helper returns the current value when the setting is absent and throws when its type is
    // wrong.
    auto boolSetting = [&](const char* name, bool current) {
        const QJsonValue v = settings.value(QLatin1String(name));
        if (v.isUndefined())
            return current;
        if (!v.isBool())
            throw badLayout(path, QStringLiteral("setting %1 is not true or false").arg(QLatin1String(name)));
        return v.toBool();
    };
    auto textSetting = [&](const char* name, const QString& current) {
        const QJsonValue v = settings.value(QLatin1String(name));
        if (v.isUndefined())
            return current;
        if (!v.isString())
            throw badLayout(path, QStringLiteral("setting %1 is not a text").arg(QLatin1String(name)));
        return v.toString();
    };
    layout.multiSelect = boolSetting("multiSelect", layout.multiSelect);
    layout.highlight = boolSetting("highlightCurrentRow", layout.highlight);
    layout.rowHeaders = boolSetting("rowHeaders", layout.rowHeaders);
    layout.caption = textSetting("caption", layout.caption);
    layout.noRowsText = textSetting("noRowsText", layout.noRowsText);
    if (const QJsonValue v = settings.value(QStringLiteral("currentRowBackColor")); !v.isUndefined()) {
        const double d = v.toDouble(-1);
        // Only whole numbers from 0 to 0xFFFFFFFF pass: 255 is accepted, while -1, 1.5 and
        // 4294967296 are rejected. The range check comes before the cast, so the cast stays in
        // range.
        if (!v.isDouble() || d < 0 || d > 0xFFFFFFFFu || d != double(qint64(d)))
            throw badLayout(path, QStringLiteral("setting currentRowBackColor is not a colour"));
        layout.colour = uint32_t(qint64(d));
    }
}

}  // namespace

void GridControl::SaveLayoutFile(const QString& path)
{
    QJsonArray columns;
    // One entry per column in model order; the screen order is carried by each entry's position.
    for (const auto& c : m_columnObjects) {
        columns.append(QJsonObject{{QStringLiteral("key"), c->Key()},
                                   {QStringLiteral("caption"), c->Caption()},
                                   {QStringLiteral("position"), c->Position()},
                                   {QStringLiteral("width"), c->Width()},
                                   {QStringLiteral("visible"), c->Visible()},
                                   {QStringLiteral("editKind"), c->EditKind()}});
    }
    QJsonArray sortKeys;
    // Sort keys are saved by column key, so that loading can resolve them against a grid whose
    // columns are in another order.
    for (const SortKey& k : m_model->sortKeys()) {
        sortKeys.append(QJsonObject{{QStringLiteral("key"), m_model->columnData()[size_t(k.column)].key},
                                    {QStringLiteral("order"), k.order},
                                    {QStringLiteral("kind"), k.kind}});
    }
    QJsonObject settings{{QStringLiteral("multiSelect"), m_multiSelect},
                         {QStringLiteral("highlightCurrentRow"), m_highlight},
                         {QStringLiteral("currentRowBackColor"), qint64(m_highlightColour)},
                         {QStringLiteral("rowHeaders"), !m_view->verticalHeader()->isHidden()}};
    // The caption and the empty-grid text are written only when non-empty; a file without them
    // leaves the loading grid's texts as they are.
    if (!m_caption->text().isEmpty())
        settings.insert(QStringLiteral("caption"), m_caption->text());
    if (!m_view->noRowsText.isEmpty())
        settings.insert(QStringLiteral("noRowsText"), m_view->noRowsText);
    const QJsonObject doc{{QStringLiteral("format"), kFormat},
                          {QStringLiteral("version"), kVersion},
                          {QStringLiteral("columns"), columns},
                          {QStringLiteral("sortKeys"), sortKeys},
                          {QStringLiteral("settings"), settings}};
    automation::writeFileAtomically(path, QJsonDocument(doc).toJson());
}

void GridControl::LoadLayoutFile(const QString& path, bool strictColumns)
{
    // Each read step below can throw, and all of them run before applyLayout, so a bad file
    // changes nothing.
    const QJsonObject doc = readLayoutDocument(path);
    LayoutFile layout;
    layout.columns = readColumns(doc, path, *m_model, strictColumns);
    layout.sortKeys = readSortKeys(doc, path, *m_model, strictColumns);
    // The settings start from the grid's own values, so those the file leaves out stay unchanged.
    layout.multiSelect = m_multiSelect;
    layout.highlight = m_highlight;
    layout.rowHeaders = !m_view->verticalHeader()->isHidden();
    layout.caption = m_caption->text();
    layout.noRowsText = m_view->noRowsText;
    layout.colour = m_highlightColour;
    readSettings(doc, path, layout);
    applyLayout(std::move(layout));
}

void GridControl::applyLayout(LayoutFile layout)
{
    // The stable sort keeps file order for equal positions. For example, entries a at 3, b at 1
    // and c at 3 are placed as b, a, c at visual indexes 0, 1 and 2; columns missing from the file
    // end up after them.
    std::stable_sort(layout.columns.begin(), layout.columns.end(),
                     [](const LayoutFile::Column& a, const LayoutFile::Column& b) { return a.position < b.position; });
    auto* header = m_view->horizontalHeader();
    for (size_t i = 0; i < layout.columns.size(); ++i) {
        const LayoutFile::Column& e = layout.columns[i];
        header->moveSection(header->visualIndex(e.column), int(i));
        m_model->setHeaderData(e.column, Qt::Horizontal, e.caption);
        // The width goes through the column object, so twips are converted to pixels and negative
        // widths are clamped.
        m_columnObjects[size_t(e.column)]->setWidth(e.width);
        header->setSectionHidden(e.column, !e.visible);
        m_model->columnData()[size_t(e.column)].editKind = e.editKind;
    }
    // The sort keys are replaced as a whole, so a file with none clears the grid's keys.
    m_model->setSortKeys(std::move(layout.sortKeys));
    applySortKeys();
    setMultiSelect(layout.multiSelect);
    m_highlight = layout.highlight;
    m_highlightColour = layout.colour;
    updateHighlight();
    m_view->verticalHeader()->setVisible(layout.rowHeaders);
    // The texts go through setTextSetting, so the caption label is shown or hidden to match its
    // text.
    setTextSetting(dispid::Caption, layout.caption);
    setTextSetting(dispid::NoRowsText, layout.noRowsText);
    // Last, as it reads the rows again: a recordset that refuses the order
    // leaves the rest of the layout applied.
    if (m_model->isBound())
        sortBoundRows();
}

}  // namespace gridex
