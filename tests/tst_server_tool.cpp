// kts-server run as a workshop runs it, against the private PostgreSQL server: what it refuses,
// setting a server up, and moving a program directory's files onto it.
#include "Schema.h"
#include "Settings.h"
#include "TestDatabase.h"
#include "engine/Database.h"
#include "engine/DbError.h"
#include "engine/PgStore.h"
#include "engine/Text.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QLockFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

namespace {

struct ToolRun {
    int code = -1;
    QString out;
    QString err;
    QString all() const { return out + err; }
};

ToolRun runTool(const QStringList& arguments) {
    QProcess tool;
    tool.start(QStringLiteral(KTS_SERVER_TOOL), arguments);
    ToolRun r;
    if (!tool.waitForFinished(180000) || tool.exitStatus() != QProcess::NormalExit)
        return r;
    r.code = tool.exitCode();
    r.out = QString::fromUtf8(tool.readAllStandardOutput());
    r.err = QString::fromUtf8(tool.readAllStandardError());
    return r;
}

void dropSchemas() {
    engine::runOnServer(TestDatabase::server(),
                        {QStringLiteral("DROP SCHEMA IF EXISTS servis, stok CASCADE")});
}

QStringList schemasOnServer() {
    engine::ServerLoad look(TestDatabase::server());
    QStringList out;
    for (const QStringList& row :
         look.rows(QStringLiteral("SELECT nspname FROM pg_namespace WHERE nspname IN ('servis', 'stok') "
                                  "ORDER BY nspname")))
        out << row[0];
    return out;
}

QByteArray filesHash(const QString& dir) {
    QCryptographicHash hash(QCryptographicHash::Sha256);
    for (const QString& name : {schema::kServisFile, schema::kStokFile}) {
        QFile f(QDir(dir).filePath(name));
        if (f.open(QIODevice::ReadOnly))
            hash.addData(f.readAll());
    }
    return hash.result();
}

void write(const QString& file, const QString& statement, const QVariantList& values = {}) {
    auto db = engine::Database::openFile(file);
    engine::Statement s = db->prepare(statement);
    s.bindAll(values);
    s.run();
}

qint64 fileCount(const QString& file, const QString& table) {
    auto db = engine::Database::openFile(file);
    engine::Statement s = db->prepare(QStringLiteral("SELECT count(*) FROM ") + table);
    return s.step() ? s.int64(0) : -1;
}

// One value put into a file and looked for on the server.
struct Case {
    const char* name;
    QString file;
    QString table;
    qint64 id;
    QString field;
    QVariant value;
    QVariant onServer; // as the server gives it back
};

QList<Case> moveCases() {
    const QString servis = schema::kServisFile, stok = schema::kStokFile;
    const QString s = QStringLiteral("Servis");
    const QVariant null;
    const auto same = [](const char* name, const QString& file, const QString& table, qint64 id,
                         const QString& field,
                         const QVariant& v) { return Case{name, file, table, id, field, v, v}; };
    return {
        same("apostrophe", servis, s, 10, QStringLiteral("Unvan"), QStringLiteral("Ali'nin Dükkanı")),
        same("Turkish letters", servis, s, 11, QStringLiteral("Unvan"), QStringLiteral("ĞÜŞİÖÇ ğüşıöç")),
        same("statement in a text", servis, s, 12, QStringLiteral("Unvan"),
             QStringLiteral("x'); DROP SCHEMA servis CASCADE; --")),
        same("tab", servis, s, 13, QStringLiteral("Adres1"), QStringLiteral("Kat 2\tDaire 5")),
        same("newlines", servis, s, 14, QStringLiteral("BasvuruSebebi"),
             QStringLiteral("satır 1\nsatır 2\r\nsatır 3\r")),
        same("backslashes", servis, s, 15, QStringLiteral("YapilanIs"),
             QStringLiteral("C:\\yol\\N\n\\.\n\\")),
        same("text reading \\N", servis, s, 16, QStringLiteral("Sonuc"), QStringLiteral("\\N")),
        same("empty text", servis, s, 17, QStringLiteral("Email"), QStringLiteral("")),
        same("null text", servis, s, 18, QStringLiteral("Telefon"), null),
        same("date", servis, s, 19, QStringLiteral("KayitTarih"), QStringLiteral("2024-02-29")),
        same("time", servis, s, 20, QStringLiteral("KayitSaat"), QStringLiteral("23:59:58")),
        Case{"time without seconds", servis, s, 21, QStringLiteral("TeslimSaati"), QStringLiteral("08:05"),
             QStringLiteral("08:05:00")},
        Case{"date with a time after it", servis, s, 24, QStringLiteral("TeslimTarihi"),
             QStringLiteral("2024-03-01 10:15:00"), QStringLiteral("2024-03-01")},
        same("small number", servis, s, 23, QStringLiteral("Nerde"), qint64(3)),
        same("high ID", servis, s, 90000, QStringLiteral("Unvan"), QStringLiteral("Son kayıt")),
        same("notification time", servis, QStringLiteral("Bildirim"), 2, QStringLiteral("Saat"),
             QStringLiteral("09:30:00")),
        same("stock card", stok, QStringLiteral("StokKartlar"), 4, QStringLiteral("StokAd"),
             QStringLiteral("Ölçü \"12\\\" inç\"")),
        same("stock use date", stok, QStringLiteral("StokHareket"), 8, QStringLiteral("Tarih"),
             QStringLiteral("2023-12-31")),
    };
}

// Servis, Cari, StokKartlar and StokHareket with a few ordinary rows each, and the cases' rows.
void layOut(const QString& dir, const QList<Case>& cases) {
    schema::createMissingDatabases(dir);
    const QString servis = QDir(dir).filePath(schema::kServisFile);
    const QString stok = QDir(dir).filePath(schema::kStokFile);
    for (int id = 1; id <= 9; ++id) {
        write(servis,
              QStringLiteral("INSERT INTO Servis (ID, ServisKayitNo, KayitTarih, KayitSaat, Nerde, Unvan) "
                             "VALUES (?, ?, '2024-05-0' || ?, '10:00:00', 1, 'Müşteri')"),
              {id, QStringLiteral("01-%1-01").arg(id, 4, 10, QLatin1Char('0')), id});
        write(
            stok,
            QStringLiteral("INSERT INTO StokHareket (ID, StokHarKod, Tarih) VALUES (?, 'K1', '2024-01-02')"),
            {id});
    }
    for (const Case& c : cases) {
        const QString file = QDir(dir).filePath(c.file);
        write(file, QStringLiteral("INSERT OR IGNORE INTO %1 (ID) VALUES (?)").arg(c.table), {c.id});
        write(file, QStringLiteral("UPDATE %1 SET %2 = ? WHERE ID = ?").arg(c.table, c.field),
              {c.value, c.id});
    }
}

QStringList tablesOf(const QString& file) {
    auto db = engine::Database::openFile(file);
    engine::Statement s = db->prepare(
        QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite%'"));
    QStringList out;
    while (s.step())
        out << s.value(0).toString();
    return out;
}

} // namespace

class TestServerTool : public QObject {
    Q_OBJECT

private slots:
    void refused_data();
    void refused();
    void initAndCheck();
    void move_data();
    void move();
    void moveRefused_data();
    void moveRefused();
};

// Nothing here needs a server: each is refused before one is reached, or none can be.
void TestServerTool::refused_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("says");

    const QString nowhere = QStringLiteral("host=/nonexistent dbname=kts");
    QTest::newRow("no command") << QStringList{} << 1 << "Kullanım";
    QTest::newRow("unknown command") << QStringList{"drop", nowhere} << 1 << "Kullanım";
    QTest::newRow("password keyword")
        << QStringList{"init", nowhere + " password=gizli123"} << 1 << "~/.pgpass";
    QTest::newRow("password in a URI")
        << QStringList{"check", "postgresql://kts:gizli123@localhost/kts"} << 1 << "~/.pgpass";
    QTest::newRow("password on move")
        << QStringList{"move", "password=gizli123 " + nowhere, "%DIR%"} << 1 << "~/.pgpass";
    QTest::newRow("empty connection") << QStringList{"init", "  "} << 1 << "Bağlantı bilgisi boş";
    QTest::newRow("unreadable connection")
        << QStringList{"check", "host"} << 1 << "Bağlantı bilgisi okunamadı";
    QTest::newRow("unreachable check")
        << QStringList{"check", nowhere} << 2 << "Veritabanı sunucusuna bağlanılamadı: /nonexistent/kts";
    QTest::newRow("move from a folder without files")
        << QStringList{"move", nowhere, "%DIR%/yok"} << 1 << "Servis.mdb dosyası bulunamadı";
}

void TestServerTool::refused() {
    QFETCH(QStringList, arguments);
    QFETCH(int, code);
    QFETCH(QString, says);
    QTemporaryDir dir;
    schema::createMissingDatabases(dir.path());
    arguments.replaceInStrings(QStringLiteral("%DIR%"), dir.path());
    settings::setSunucu(QString());

    const ToolRun r = runTool(arguments);
    QCOMPARE(r.code, code);
    QVERIFY2(r.err.contains(says), qPrintable(r.all()));
    QVERIFY2(!r.all().contains(QLatin1String("gizli123")), qPrintable(r.all()));
    QCOMPARE(settings::sunucu(), QString());
}

void TestServerTool::initAndCheck() {
    if (!TestDatabase::onServer())
        QSKIP("needs the private PostgreSQL server: runs as tst_server_tool_pg");
    dropSchemas();
    const auto onServer = [](const QString& statement) {
        engine::runOnServer(TestDatabase::server(), {statement});
    };
    // Each step on the server as the one before left it.
    const struct Step {
        const char* what;
        std::function<void()> before;
        const char* command;
        int code;
        QString says;
    } steps[] = {
        {"check of an empty database", {}, "check", 3, QStringLiteral("servis şeması: yok")},
        {"init", {}, "init", 0, QStringLiteral("servis ve stok şemaları kuruldu")},
        {"check after init", {}, "check", 0, QStringLiteral("Servis: 0 kayıt")},
        {"init over a server in use",
         [&] { onServer(QStringLiteral("INSERT INTO servis.servis (unvan) VALUES ('Ali''nin Dükkanı')")); },
         "init", 1, QStringLiteral("zaten var")},
        {"check sees the record kept", {}, "check", 0, QStringLiteral("Servis: 1 kayıt")},
        {"check of the first version",
         [&] {
             onServer(QStringLiteral("COMMENT ON SCHEMA servis IS 'Kelvora Teknik Servis 1'"));
             onServer(QStringLiteral("DROP INDEX servis.servis_unvan_fold"));
             onServer(QStringLiteral("CREATE INDEX servis_unvan_fold ON servis.servis ((%1))")
                          .arg(engine::foldSql(QStringLiteral("unvan"), engine::Dialect::Postgres)));
         },
         "check", 0, QStringLiteral("servis şeması: var, önceki bir sürümün")},
        {"check after a desk has started",
         [&] {
             engine::setServer(TestDatabase::server());
             const QString opened = schema::checkLiveDatabase(
                 QDir(QDir::tempPath()).filePath(schema::kServisFile), schema::kServisFile);
             engine::setServer({});
             QCOMPARE(opened, QString());
         },
         "check", 0, QStringLiteral("servis şeması: var, güncel")},
        {"check of another version", [&] { onServer(QStringLiteral("COMMENT ON SCHEMA stok IS 'eski'")); },
         "check", 3, QStringLiteral("bu sürümün değil")},
    };
    for (const Step& step : steps) {
        if (step.before)
            step.before();
        const ToolRun r = runTool({QLatin1String(step.command), TestDatabase::server()});
        QVERIFY2(r.code == step.code,
                 qPrintable(QStringLiteral("%1: exit %2\n%3").arg(step.what).arg(r.code).arg(r.all())));
        QVERIFY2(r.all().contains(step.says), qPrintable(QStringLiteral("%1:\n%2").arg(step.what, r.all())));
    }
    QCOMPARE(schemasOnServer(), (QStringList{"servis", "stok"}));
    // The start brought the first version's index to this one's: the key and the field in it.
    QCOMPARE(engine::ServerLoad(TestDatabase::server())
                 .rows(QStringLiteral("SELECT indexdef LIKE '%, id) INCLUDE (unvan)' FROM pg_indexes "
                                      "WHERE schemaname = 'servis' AND indexname = 'servis_unvan_fold'")),
             (QList<QStringList>{{QStringLiteral("t")}}));
    auto db = engine::Database::openServer(TestDatabase::server(), QStringLiteral("servis"));
    engine::Statement s = db->prepare(QStringLiteral("SELECT unvan FROM servis"));
    QVERIFY(s.step());
    QCOMPARE(s.value(0).toString(), QStringLiteral("Ali'nin Dükkanı"));
}

void TestServerTool::move_data() {
    QTest::addColumn<int>("index");
    const QList<Case> cases = moveCases();
    for (int i = 0; i < cases.size(); ++i)
        QTest::newRow(cases[i].name) << i;
}

// The files are moved once, on the first row; each row then looks for its own value.
void TestServerTool::move() {
    if (!TestDatabase::onServer())
        QSKIP("needs the private PostgreSQL server: runs as tst_server_tool_pg");
    QFETCH(int, index);
    const QList<Case> cases = moveCases();
    static enum { NotYet, Failed, Moved } state = NotYet;
    static QTemporaryDir dir;
    if (state == NotYet) {
        state = Failed;
        dropSchemas();
        settings::setSunucu(QString());
        layOut(dir.path(), cases);
        const QByteArray before = filesHash(dir.path());

        const ToolRun r = runTool({QStringLiteral("move"), TestDatabase::server(), dir.path()});
        QVERIFY2(r.code == 0, qPrintable(r.all()));
        QVERIFY2(r.out.contains(QStringLiteral("olduğu gibi bırakıldı")), qPrintable(r.all()));
        QCOMPARE(settings::sunucu(), TestDatabase::server());
        QCOMPARE(filesHash(dir.path()), before);
        // Planner statistics at once, not when autovacuum comes by.
        QCOMPARE(engine::ServerLoad(TestDatabase::server())
                     .rows(QStringLiteral("SELECT count(*) FROM pg_stat_user_tables WHERE schemaname IN "
                                          "('servis', 'stok') AND last_analyze IS NULL")),
                 (QList<QStringList>{{QStringLiteral("0")}}));

        for (const QString& file : {schema::kServisFile, schema::kStokFile}) {
            const QString path = QDir(dir.path()).filePath(file);
            auto db = engine::Database::openServer(TestDatabase::server(), schema::serverSchemaOf(file));
            for (const QString& table : tablesOf(path)) {
                engine::Statement s = db->prepare(QStringLiteral("SELECT count(*) FROM ") + table);
                QVERIFY(s.step());
                QCOMPARE(s.int64(0), fileCount(path, table));
            }
        }
        // New records go on past the highest ID the file had.
        auto db = engine::Database::openServer(TestDatabase::server(), QStringLiteral("servis"));
        engine::Statement added =
            db->prepare(QStringLiteral("INSERT INTO servis (unvan) VALUES (?) RETURNING id"));
        added.bind(1, QStringLiteral("Yeni"));
        QVERIFY(added.step());
        QCOMPARE(added.int64(0), 90001);
        state = Moved;
    }
    QVERIFY2(state == Moved, "the move itself failed: see the first row");

    const Case& c = cases[index];
    auto db = engine::Database::openServer(TestDatabase::server(), schema::serverSchemaOf(c.file));
    engine::Statement s = db->prepare(
        QStringLiteral("SELECT %1 FROM %2 WHERE id = ?").arg(c.field.toLower(), c.table.toLower()));
    s.bind(1, c.id);
    QVERIFY(s.step());
    const QVariant actual = s.value(0);
    QCOMPARE(actual.isNull(), c.onServer.isNull());
    if (!c.onServer.isNull())
        QCOMPARE(actual.toString(), c.onServer.toString());
}

void TestServerTool::moveRefused_data() {
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("damage"); // statements run on that file before the move
    QTest::addColumn<QString>("setup");
    QTest::addColumn<QString>("says");

    const QString servis = schema::kServisFile, stok = schema::kStokFile;
    QTest::newRow("damaged date") << servis << "UPDATE Servis SET KayitTarih = '2024-13-45' WHERE ID = 7"
                                  << ""
                                  << "Servis tablosunda ID 7 kaydının KayitTarih alanı";
    QTest::newRow("date with words after it")
        << servis << "UPDATE Servis SET KayitTarih = '2024-01-05 sabah' WHERE ID = 7"
        << ""
        << "Servis tablosunda ID 7 kaydının KayitTarih alanı";
    QTest::newRow("damaged time") << servis << "UPDATE Servis SET KayitSaat = '25:61' WHERE ID = 3"
                                  << ""
                                  << "Servis tablosunda ID 3 kaydının KayitSaat alanı";
    QTest::newRow("word in a number field") << servis << "UPDATE Servis SET Nerde = 'iki' WHERE ID = 4"
                                            << ""
                                            << "ID 4 kaydının Nerde alanı";
    QTest::newRow("number too large") << servis << "UPDATE Servis SET SonDurum = 70000 WHERE ID = 4"
                                      << ""
                                      << "ID 4 kaydının SonDurum alanı";
    // Found after the whole of Servis.mdb went over: that goes back too.
    QTest::newRow("damaged date in the second file")
        << stok << "UPDATE StokHareket SET Tarih = 'dün' WHERE ID = 5"
        << ""
        << "StokHareket tablosunda ID 5 kaydının Tarih alanı";
    QTest::newRow("NUL in a text") << stok
                                   << "UPDATE StokHareket SET StokAd = 'a' || char(0) || 'b' WHERE ID = 2"
                                   << ""
                                   << "ID 2 kaydının StokAd alanı";
    // An old file whose duplicates kept the unique index from being made.
    QTest::newRow("duplicate record codes")
        << servis << "DROP INDEX Servis_ServisKayitNo;UPDATE Servis SET ServisKayitNo = '01-0001-01'"
        << ""
        << "Taşıma yapılmadı";
    QTest::newRow("not a database of the program") << stok << ""
                                                   << "garbage"
                                                   << "Stok.mdb";
    QTest::newRow("schemas already there") << servis << ""
                                           << "init"
                                           << "zaten var";
    QTest::newRow("program running") << servis << ""
                                     << "lock"
                                     << "çalışıyor";
    QTest::newRow("desk already on a server") << servis << ""
                                              << "sunucu"
                                              << "zaten bir sunucu";
}

void TestServerTool::moveRefused() {
    if (!TestDatabase::onServer())
        QSKIP("needs the private PostgreSQL server: runs as tst_server_tool_pg");
    QFETCH(QString, file);
    QFETCH(QString, damage);
    QFETCH(QString, setup);
    QFETCH(QString, says);
    dropSchemas();
    QTemporaryDir dir;
    layOut(dir.path(), {});
    const QString path = QDir(dir.path()).filePath(file);
    for (const QString& statement : damage.split(u';', Qt::SkipEmptyParts))
        write(path, statement);
    const QString otherServer =
        setup == QLatin1String("sunucu") ? QStringLiteral("host=baska dbname=kts") : QString();
    settings::setSunucu(otherServer);
    if (setup == QLatin1String("garbage")) {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write("Bu bir veritabanı değil.\n");
    }
    if (setup == QLatin1String("init"))
        QCOMPARE(runTool({QStringLiteral("init"), TestDatabase::server()}).code, 0);
    QLockFile running(QDir(dir.path()).filePath(QStringLiteral("KelvoraTeknikServis.lock")));
    if (setup == QLatin1String("lock"))
        QVERIFY(running.tryLock(0));
    const QByteArray before = filesHash(dir.path());

    const ToolRun r = runTool({QStringLiteral("move"), TestDatabase::server(), dir.path()});
    QVERIFY2(r.code != 0 && r.code != -1, qPrintable(r.all()));
    QVERIFY2(r.err.contains(says), qPrintable(r.all()));
    const QStringList left = setup == QLatin1String("init") ? QStringList{"servis", "stok"} : QStringList();
    QCOMPARE(schemasOnServer(), left);
    QCOMPARE(settings::sunucu(), otherServer);
    QCOMPARE(filesHash(dir.path()), before);
}

QTEST_MAIN(TestServerTool)
#include "tst_server_tool.moc"
