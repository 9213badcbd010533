/*
 * Records what a transfer run does to its window so tests can inspect it afterwards. The table
 * list keeps each item's key, text, icon, tag and three sub-items in memory. The two progress
 * tools and the flags are public fields, and endProgram only counts its calls. The connection
 * tests count themselves and open Module1's connections with the same fill-and-open calls, on the
 * mdb path and database given at construction.
 */
#pragma once
// A RunForm over plain data: the table list, the progress tools, the
// elapsed-time caption, and connection tests that open Module1's connections
// on a given Access file and database, as the window's tests do.
#include "transfer_test_support.h"

#include <QStringList>
#include <vector>

namespace transfertest {

class RecordingTableList final : public fennoch::TableList {
public:
    struct Item {
        QString key, text, icon, tag;
        // There are three sub-item columns, numbered 1 to 3 by the interface; index n maps to
        // sub[n - 1], so n must be 1, 2 or 3.
        QStringList sub{QString(), QString(), QString()};
    };
    void clear() override { items.clear(); }
    void addItem(const QString& key, const QString& text, const QString& icon) override
    {
        items.push_back({key, text, icon, QString(), {QString(), QString(), QString()}});
    }
    int count() const override { return static_cast<int>(items.size()); }
    // std::vector::at throws on an index outside the list, so a run that addresses a missing row
    // fails loudly.
    QString key(int i) const override { return items.at(static_cast<size_t>(i)).key; }
    QString tag(int i) const override { return items.at(static_cast<size_t>(i)).tag; }
    void setTag(int i, const QString& t) override { items.at(static_cast<size_t>(i)).tag = t; }
    QString smallIcon(int i) const override { return items.at(static_cast<size_t>(i)).icon; }
    void setSmallIcon(int i, const QString& k) override { items.at(static_cast<size_t>(i)).icon = k; }
    QString subItem(int i, int n) const override { return items.at(static_cast<size_t>(i)).sub.at(n - 1); }
    void setSubItem(int i, int n, const QString& t) override { items.at(static_cast<size_t>(i)).sub[n - 1] = t; }
    // Each call is recorded in order, so an empty visible list shows that no table was ever
    // scrolled to.
    void ensureVisible(int i) override { visible.push_back(i); }

    std::vector<Item> items;
    std::vector<int> visible;
};

class RecordingRunForm final : public fennoch::RunForm {
public:
    RecordingRunForm(QString mdb, QString database) : m_mdb(std::move(mdb)), m_database(std::move(database)) {}

    fennoch::ProgressTool& barraTab() override { return tab; }
    fennoch::ProgressTool& barraTrasf() override { return total; }
    void refresh() override {}
    fennoch::TableList& tableList() override { return list; }
    void setHourglass(bool on) override { hourglass = on; }
    void setTimerEnabled(bool on) override { timer = on; }
    bool testAccessConnection(bool closeAfterOpen) override
    {
        // A fresh template copy is used on every call because the open fills it in place; the
        // message is dropped and only the result is returned.
        QString tmpl = fennoch::Module1::kAccessTemplate;
        QString message;
        ++accessTests;
        return fennoch::Module1::OpenAccessConnection(tmpl, m_mdb, closeAfterOpen, message);
    }
    bool testSqlConnection(bool closeAfterOpen) override
    {
        QString tmpl = fennoch::Module1::kSqlTrustedTemplate;
        QString message;
        ++sqlTests;
        // This is a trusted login on the server found by instance name, with an empty user and
        // password.
        return fennoch::Module1::OpenSqlConnection(tmpl, testsupport::pg::serverByInstance(), m_database,
                                                   closeAfterOpen, message, QString(), QString());
    }
    void setElapsedCaption(const QString& text) override { elapsed = text; }
    void endProgram() override { ++ended; }

    RecordingTableList list;
    RecordingProgress tab;
    RecordingProgress total;
    bool hourglass = false;
    bool timer = false;
    int accessTests = 0;
    int sqlTests = 0;
    int ended = 0;
    QString elapsed;

private:
    QString m_mdb;
    QString m_database;
};

}  // namespace transfertest
