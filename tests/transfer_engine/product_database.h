#pragma once
// The product's database as Dunvale's phases 1 and 2 install it (scripts of
// installer/shipped/Script run by Dunvale's engine), under a name of its
// own, dropped at the end.
#include <QString>
#include <QTemporaryDir>

namespace transfertest {

class ProductDatabase {
public:
    explicit ProductDatabase(const QString& stem);
    ~ProductDatabase();
    ProductDatabase(const ProductDatabase&) = delete;
    ProductDatabase& operator=(const ProductDatabase&) = delete;

    const QString& name() const { return m_name; }
    bool installed() const { return m_installed; }

private:
    QString m_name;
    QTemporaryDir m_programDir;
    bool m_installed = false;
};

// Where the committed sample Toval.mdb lives.
QString sampleAccessPath();

}  // namespace transfertest
