#include "downloads/JobBuilder.h"
#include "fetch/DownloadCounts.h"
#include "fetch/DownloadHandle.h"
#include "fetch/DownloadProgressSink.h"
#include "fetch/DownloadRegistry.h"
#include "fetch/DownloadWorker.h"
#include "support/LoopbackHttpServer.h"
#include "support/TestMain.h"
#include "support/ToolRun.h"
#include "transfer/HostSchedule.h"
#include "transfer/RatePacer.h"
#include "transfer/RefererPolicy.h"

#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QMap>
#include <QMutex>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTemporaryDir>

#include <csignal>
#include <sys/resource.h>
#include <sys/xattr.h>
#include <thread>
#include <unistd.h>

using testsupport::filesIn;
using testsupport::HttpRoute;
using testsupport::LoopbackHttpServer;

namespace {

// Every report of a worker, one line each in order. It outlives the sink,
// which the worker owns, so the test can read it after the worker is gone.
struct Reports {
    QMutex mutex;
    QStringList lines;

    // The lines starting with prefix, without it, in a list of its own: the
    // worker may still be appending to the one it shares.
    QStringList Lines(const QString& prefix = QString()) {
        QMutexLocker guard(&mutex);
        QStringList found;
        for (const QString& line : lines)
            if (line.startsWith(prefix))
                found.append(line.mid(prefix.size()));
        return found;
    }
    // The worker's last report is that its animation stopped.
    bool Ended() { return Lines().contains("animation stopped"); }
};

struct RecordingSink : DownloadProgressSink {
    explicit RecordingSink(std::shared_ptr<Reports> reports) : reports(std::move(reports)) {}
    void AnimationStarted() override { Add("animation started"); }
    void AnimationStopped() override { Add("animation stopped"); }
    void FilesLeft(int count) override { Add(QStringLiteral("files left %1").arg(count)); }
    void Message(const QString& text) override { Add("message " + text); }
    void FileFinished(int, const QString& name, bool saved, const QString& reason) override {
        Add(saved ? (reason.isEmpty() ? "saved" : reason) + ' ' + name
                  : QStringLiteral("failed %1: %2").arg(name, reason));
    }
    void FileProgress(int index, qint64 received, qint64 total) override {
        Add(QStringLiteral("progress %1 %2 %3").arg(index).arg(received).arg(total));
    }
    void FileRetrying(int index, int nextTry, int tries) override {
        Add(QStringLiteral("retry %1: try %2 of %3").arg(index).arg(nextTry).arg(tries));
    }
    void Add(const QString& line) {
        QMutexLocker guard(&reports->mutex);
        reports->lines.append(line);
    }
    std::shared_ptr<Reports> reports;
};

QByteArray BinaryBody(int size) {
    QByteArray body(size, Qt::Uninitialized);
    for (int i = 0; i < size; ++i)
        body[i] = char((unsigned(i) * 7919u + unsigned(i) / 251u) & 0xffu); // NUL, CR LF, all
    return body;
}

QByteArray ReadFile(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

bool WriteFile(const QString& path, const QByteArray& content) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(content) == content.size();
}

bool SetAttribute(const QString& path, const char* name, const QByteArray& value) {
    return ::setxattr(QFile::encodeName(path).constData(), name, value.constData(),
                      size_t(value.size()), 0) == 0;
}

QByteArray AttributeOf(const QString& path, const char* name) {
    char value[4096];
    const ssize_t size = ::getxattr(QFile::encodeName(path).constData(), name, value, sizeof value);
    return size >= 0 ? QByteArray(value, size) : QByteArray();
}

// One answer of the server from versions (a tag each): "STATUS TAG" for the
// whole body, "206 FROM-TO TAG" for a part of a total of the body's size
// ("FROM-TO/TOTAL" for another, "*" for none), and "cut N" after one to
// close the connection after N bytes of it.
HttpRoute Answer(const QString& answer, const QMap<QByteArray, QByteArray>& versions) {
    const QStringList words = answer.split(' ');
    const bool part = words[0] == "206";
    const QByteArray tag = words[part ? 2 : 1].toUtf8();
    const QByteArray body = versions.value(tag);
    HttpRoute route{words[0].toInt(), "image/jpeg", body, {{"ETag", '"' + tag + '"'}}};
    if (part) {
        const QStringList range = words[1].split(QRegularExpression("[-/]"));
        const qint64 from = range[0].toLongLong();
        route.body = body.mid(from, range[1].toLongLong() - from + 1);
        route.headers.append(
            {"Content-Range", "bytes " + words[1].toUtf8() +
                                  (range.size() > 2 ? "" : "/" + QByteArray::number(body.size()))});
    }
    if (words.contains("cut"))
        route.cutAfter = words.last().toLongLong();
    return route;
}

// The size of a file this process holds open in folder without a name there,
// or -1 when there is none.
qint64 UnnamedBytesIn(const QString& folder) {
    for (const QFileInfo& open : QDir("/proc/self/fd").entryInfoList(QDir::Files | QDir::System))
        if (open.symLinkTarget().startsWith(folder + '/') &&
            open.symLinkTarget().endsWith(" (deleted)"))
            return open.size();
    return -1;
}

} // namespace

// The download worker and the registry that runs workers on threads.
class DownloadWorkerTest : public QObject {
    Q_OBJECT
private:
    std::unique_ptr<DownloadRegistry> registry;
    std::unique_ptr<LoopbackHttpServer> server;
    std::unique_ptr<QTemporaryDir> folder;

    QString Path(const QString& name) const { return folder->filePath(name); }

    // Each name saved into the folder from the server's path of that name.
    DownloadJob Job(const QStringList& names) const {
        DownloadJob job;
        for (const QString& name : names)
            job.Add(folder->path(), name, server->url(name));
        return job;
    }

    // Starts a worker for job on the registry and returns what it reports.
    std::shared_ptr<Reports> Start(const DownloadJob& job) {
        auto reports = std::make_shared<Reports>();
        return registry->Start(job, std::make_unique<RecordingSink>(reports)) ? reports : nullptr;
    }

    // What a worker reported running job to its end; null when it did not end in time.
    std::shared_ptr<Reports> Run(const DownloadJob& job) {
        const auto reports = Start(job);
        return reports && QTest::qWaitFor([&] { return reports->Ended(); }, 60000) ? reports
                                                                                   : nullptr;
    }

    // A picture of three MiB served slowly, with an ETag, answering Range requests when ranges.
    static HttpRoute SlowPicture(const QByteArray& body, const QByteArray& tag, bool ranges) {
        HttpRoute route{200, "image/jpeg", body, {{"ETag", tag}}, 64 * 1024, 100};
        route.ranges = ranges;
        return route;
    }

    // Stops a job after it has kept more than a MiB of big.jpg under its
    // partial name, as the end of the program does; the partial file stays.
    void LeaveHalfFetched(const QByteArray& body) {
        server->setRoute("/big.jpg", SlowPicture(body, "\"v1\"", true));
        const auto reports = Start(Job({"big.jpg"}));
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo(Path("big.jpg.part")).size() >= 1024 * 1024, 30000);
        registry->CancelAllAndWait();
        QVERIFY(reports->Ended());
        QCOMPARE(filesIn(folder->path()), QStringList({"big.jpg.part"}));
        server->clearRequests();
    }

private slots:
    void init() {
        registry = std::make_unique<DownloadRegistry>();
        server = std::make_unique<LoopbackHttpServer>();
        folder = std::make_unique<QTemporaryDir>();
        QVERIFY(server->start() && folder->isValid());
    }
    // Every worker ends before its server and folder go.
    void cleanup() { registry.reset(); }

    // Cookies go only to the host they belong to, also along a redirect, and
    // each hop gets the Referer the page gives its address (another host: the
    // origin only). A local page may list local files. A name without an
    // extension takes its type's, replacing no other file of the job; a file
    // already there is never replaced (the same bytes are not saved again), and
    // a compressed answer is saved decoded.
    void savesEveryFileByteForByteAndReportsInOrder() {
        const QByteArray picture = BinaryBody(100000);
        server->setFile("/a.jpg", picture, "image/jpeg");
        server->setFile("/empty.gif", QByteArray(), "image/gif");
        const QByteArray elsewhere = "http://localhost:" + QByteArray::number(server->port());
        server->setRoute("/hop.jpg", {302, "text/html", "", {{"Location", elsewhere + "/a.jpg"}}});
        server->setFile("/render", "typed", "image/png; charset=binary");
        server->setFile("/render.png", "listed", "image/png");
        server->setRoute(
            "/deflated.jpg",
            {200, "image/jpeg", qCompress("deflated").mid(4), {{"Content-Encoding", "deflate"}}});
        QTemporaryDir local;
        QVERIFY(WriteFile(local.filePath("local.png"), "local bytes"));
        QVERIFY(WriteFile(Path("empty.gif"), "the user's own"));
        QVERIFY(WriteFile(Path("empty (2).gif"), "the user's too"));
        QVERIFY(WriteFile(Path("deflated.jpg"), "deflated"));
        DownloadJob job = Job({"a.jpg", "empty.gif"});
        job.Rules.Page = QUrl(server->url("gallery.html?token=1#top"));
        job.Add(folder->path(), "local.png",
                QUrl::fromLocalFile(local.filePath("local.png")).toString());
        for (const char* name : {"hop.jpg", "render", "render (2)", "render.png", "deflated.jpg"})
            job.Add(folder->path(), name,
                    server->url(qstrcmp(name, "render (2)") ? name : "render"));
        job.Rules.CookieLines = {"127.0.0.1\tFALSE\t/\tFALSE\t0\tsession\tabc",
                                 "127.0.0.1\tFALSE\t/\tFALSE\t0\ttheme\tdark"};
        job.Rules.FileSourcesAllowed = true;

        const auto reports = Run(job);
        QVERIFY(reports);
        QCOMPARE(ReadFile(Path("a.jpg")) + ReadFile(Path("hop.jpg")) + ReadFile(Path("empty.gif")) +
                     ReadFile(Path("empty (2).gif")) + ReadFile(Path("empty (3).gif")) +
                     ReadFile(Path("render.png")) + ReadFile(Path("deflated.jpg")),
                 picture + picture + "the user's own" + "the user's too" + "listed" + "deflated");
        QCOMPARE(filesIn(folder->path()),
                 QStringList({"a.jpg", "deflated.jpg", "empty (2).gif", "empty (3).gif",
                              "empty.gif", "hop.jpg", "local.png", "render (2) (2).png",
                              "render (2).png", "render.png"}));
        QCOMPARE(
            reports->Lines().filter(QRegularExpression("^(?!progress )")).join(", "),
            QStringLiteral(
                "animation started, files left 8, saved a.jpg, files left 7, saved empty (3).gif, "
                "files left 6, saved local.png, files left 5, saved hop.jpg, files left 4, "
                "saved render (2).png, files left 3, saved render (2) (2).png, files left 2, "
                "saved render.png, files left 1, already saved deflated.jpg, files left 0, message "
                "Download complete: 7 saved, 1 already saved, 0 skipped, 0 failed, "
                "animation stopped"));
        QByteArrayList sent; // host, cookies and referer of each request
        for (const auto& request : server->requests())
            sent << request.headers.value("host").split(':')[0] + '|' +
                        request.headers.value("cookie") + '|' + request.headers.value("referer");
        const QByteArray own =
            "127.0.0.1|session=abc; theme=dark|" + server->url("gallery.html?token=1").toUtf8();
        QCOMPARE(sent, QByteArrayList({own, own, own, "localhost||" + server->url().toUtf8(), own,
                                       own, own, own}));
    }

    // Nothing that did not arrive whole, could not be written (here: past the
    // process's file size limit), would land outside its folder, is not the
    // resource itself or comes from an address the page may not name (a local
    // page may name only regular local files, and no redirect leads to one) is
    // left under any name; a file already there survives a failed download,
    // and the rest go on.
    void failedTransfersLeaveNoFile() {
        server->setFile("/good.jpg", "good", "image/jpeg");
        server->setFile("/big.jpg", BinaryBody(1024 * 1024), "image/jpeg");
        HttpRoute cutOff{200, "image/jpeg", BinaryBody(50000), {}};
        cutOff.cutAfter = 20000;
        server->setRoute("/cut.jpg", cutOff);
        for (const int status : {204, 205, 302})
            server->setRoute("/" + QByteArray::number(status) + ".jpg",
                             {status, "image/jpeg", "", {}});
        server->setRoute("/loop.jpg", {302, "text/html", "moved", {{"Location", "/loop.jpg"}}});
        server->setRoute("/tofile.jpg",
                         {302, "text/html", "", {{"Location", "file:///etc/hostname"}}});
        server->setFile("/run.sh", "#!/bin/sh", "text/plain; charset=utf-8");
        const QString inner = Path("inner");
        QVERIFY(QDir().mkpath(inner));
        QVERIFY(WriteFile(inner + "/kept.jpg", "earlier download"));
        DownloadJob job;
        for (const char* name : {"cut.jpg", "big.jpg", "good.jpg", "204.jpg", "205.jpg", "302.jpg",
                                 "loop.jpg", "tofile.jpg", "run.sh"})
            job.Add(inner, name, server->url(name));
        job.Add(inner, "data.jpg", "data:,picture");
        job.Add(inner, "dev.jpg", "file:///dev/zero?.jpg");
        job.Add(inner, "kept.jpg", server->url("missing.jpg"));
        job.Add(Path("removed"), "good.jpg", server->url("good.jpg"));
        for (const QString& name : {QString(), QString("."), QString(".."), QString("../x.jpg"),
                                    QString("sub/x.jpg"), QString("nul") + QChar(u'\0') + "x.jpg"})
            job.Add(inner, name, server->url("good.jpg"));
        job.Rules.FileSourcesAllowed = true; // as for a local page
        rlimit previous{};
        QCOMPARE(getrlimit(RLIMIT_FSIZE, &previous), 0);
        const auto restore = qScopeGuard([&] {
            setrlimit(RLIMIT_FSIZE, &previous);
            signal(SIGXFSZ, SIG_DFL);
        });
        signal(SIGXFSZ, SIG_IGN);
        rlimit limited = previous;
        limited.rlim_cur = 200 * 1024;
        QCOMPARE(setrlimit(RLIMIT_FSIZE, &limited), 0);

        const auto reports = Run(job);
        QVERIFY(reports);
        QCOMPARE(filesIn(inner), QStringList({"good.jpg", "kept.jpg"}));
        QCOMPARE(filesIn(folder->path()), QStringList());
        QCOMPARE(ReadFile(inner + "/kept.jpg"), QByteArray("earlier download"));
        QCOMPARE(
            reports->Lines("message "),
            QStringList({"Download complete: 1 saved, 0 already saved, 0 skipped, 18 failed"}));
        QStringList failures = reports->Lines("failed ");
        for (QString& failure : failures)
            failure = failure.section(": ", 0, 1); // without the system's explanation
        QCOMPARE(failures.mid(1).join(", "),
                 QStringLiteral(
                     "big.jpg: cannot write file, 204.jpg: server answered 204, 205.jpg: server "
                     "answered 205, 302.jpg: server answered 302, loop.jpg: Maximum (20) redirects "
                     "followed, tofile.jpg: not allowed from this page, run.sh: not a picture, "
                     "data.jpg: not allowed from "
                     "this page, dev.jpg: not a regular file, kept.jpg: server answered 404, "
                     "good.jpg: cannot open folder, : not a plain file name, .: not a plain file "
                     "name, ..: not a plain file name, ../x.jpg: not a plain file name, sub/x.jpg: "
                     "not a plain file name, nul\0x.jpg: not a plain file name"));
        QCOMPARE(server->requests().size(), 30);
        QCOMPARE(reports->Lines("failed run.sh: "), QStringList("not a picture: text/plain"));
    }

    // The folder is the one the job opened, even when it is swapped for a link midway.
    void folderSwappedForALinkKeepsTheJobsFiles() {
        server->setRoute("/slow.jpg", {200, "image/jpeg", BinaryBody(64 * 1024), {}, 4096, 50});
        server->setFile("/next.jpg", "next", "image/jpeg");
        const QString chosen = Path("chosen"), moved = Path("moved"), elsewhere = Path("elsewhere");
        QVERIFY(QDir().mkpath(chosen) && QDir().mkpath(elsewhere));
        DownloadJob job;
        for (const char* name : {"slow.jpg", "next.jpg"})
            job.Add(chosen, name, server->url(name));
        const auto reports = Start(job);
        QTRY_COMPARE_WITH_TIMEOUT(server->requests().size(), 1, 30000);
        QVERIFY(QDir().rename(chosen, moved) && QFile::link(elsewhere, chosen));
        QTRY_VERIFY_WITH_TIMEOUT(reports->Ended(), 30000);
        QCOMPARE(filesIn(elsewhere), QStringList());
        QCOMPARE(filesIn(moved), QStringList({"next.jpg", "slow.jpg"}));
    }

    // A name template's folders are made inside the chosen one, never through a
    // link that leads out of it.
    void subfoldersAreMadeInsideTheFolderOnly() {
        server->setFile("/a.jpg", "a", "image/jpeg");
        server->setFile("/b.jpg", "b", "image/jpeg");
        const QString chosen = Path("chosen"), outside = Path("outside");
        QVERIFY(QDir().mkpath(chosen) && QDir().mkpath(outside));
        QVERIFY(QFile::link(outside, chosen + "/linked"));
        DownloadJob job;
        job.Add(chosen, "a.jpg", server->url("a.jpg"), "site/title");
        job.Add(chosen, "b.jpg", server->url("b.jpg"), "linked/title");
        const auto reports = Run(job);
        QVERIFY(reports);
        QCOMPARE(ReadFile(chosen + "/site/title/a.jpg"), "a");
        QCOMPARE(reports->Lines("failed b.jpg: cannot open folder: ").size(), 1);
        QCOMPARE(QDir(outside).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList());
    }

    // Part of the body is on disk in an unnamed file while the rest is still
    // on its way; the destination name appears only at the end. Progress is
    // reported a few times a second, each time with more bytes.
    void largeSlowBodyIsStreamedToDiskUnnamed() {
        const QByteArray body = BinaryBody(16 * 1024 * 1024 + 123);
        server->setRoute("/slow.jpg", {200, "image/jpeg", body, {}, 256 * 1024, 20});
        QElapsedTimer running;
        running.start();
        const auto reports = Start(Job({"slow.jpg"}));
        QTRY_VERIFY_WITH_TIMEOUT(UnnamedBytesIn(folder->path()) > 0 && !reports->Ended(), 30000);
        QCOMPARE(filesIn(folder->path()), QStringList());
        QTRY_VERIFY_WITH_TIMEOUT(reports->Ended(), 60000);
        const qint64 elapsed = running.elapsed();
        QVERIFY(ReadFile(Path("slow.jpg")) == body);
        const QStringList progress = reports->Lines("progress 0 ");
        QVERIFY(progress.size() >= 2 && progress.size() <= elapsed / 250 + 1);
        qint64 received = 0;
        for (const QString& report : progress) {
            QCOMPARE(report.section(' ', 1).toLongLong(), qint64(body.size()));
            QVERIFY(report.section(' ', 0, 0).toLongLong() > received);
            received = report.section(' ', 0, 0).toLongLong();
        }
    }

    // A file left half-fetched is continued with Range and If-Range; a server
    // that ignores the range, or whose file has changed since, sends the whole
    // file, which replaces what was kept.
    void continuesHalfFetchedFileOnlyWhileUnchanged_data() {
        QTest::addColumn<bool>("ranges");
        QTest::addColumn<QByteArray>("tag");
        QTest::addColumn<bool>("changed");
        QTest::newRow("range honoured") << true << QByteArray("\"v1\"") << false;
        QTest::newRow("range ignored") << false << QByteArray("\"v1\"") << false;
        QTest::newRow("file changed") << true << QByteArray("\"v2\"") << true;
    }
    void continuesHalfFetchedFileOnlyWhileUnchanged() {
        QFETCH(bool, ranges);
        QFETCH(QByteArray, tag);
        QFETCH(bool, changed);
        const QByteArray body = BinaryBody(3 * 1024 * 1024);
        LeaveHalfFetched(body);
        const qint64 kept = QFileInfo(Path("big.jpg.part")).size();
        const QByteArray now = changed ? BinaryBody(3 * 1024 * 1024 + 5).mid(5) : body;
        HttpRoute route = SlowPicture(now, tag, ranges);
        route.chunkDelayMs = 0;
        server->setRoute("/big.jpg", route);

        const auto reports = Run(Job({"big.jpg"}));
        QVERIFY(reports);
        QCOMPARE(reports->Lines("saved "), QStringList({"big.jpg"}));
        QVERIFY(ReadFile(Path("big.jpg")) == now);
        QCOMPARE(filesIn(folder->path()), QStringList({"big.jpg"}));
        const QList<testsupport::HttpRequest> requests = server->requests();
        QCOMPARE(requests.size(), 1);
        QCOMPARE(requests[0].headers.value("range"), "bytes=" + QByteArray::number(kept) + '-');
        QCOMPARE(requests[0].headers.value("if-range"), QByteArray("\"v1\""));
    }

    // A file is saved only when its bytes reach the total the server gave. A
    // part is joined to the file only when it is the one asked for, of the
    // version the file came from (If-Range), and the rest of a file that came
    // short is asked for; any other part starts the file over, and a server
    // that only ever sends parts fails with the reason.
    void partsAreJoinedOnlyWhenTheyFit_data() {
        QTest::addColumn<int>("kept"); // bytes a run before left, received under "v1"
        QTest::addColumn<QStringList>("answers");
        QTest::addColumn<QStringList>("asked"); // "FROM- TAG" of each request, "-" for the whole
        QTest::addColumn<QString>("outcome");
        QTest::newRow("part short of the total")
            << 120000 << QStringList{"206 120000-120099 v1", "206 120100-299999 v1"}
            << QStringList{"120000- v1", "120100- v1"} << "saved v1";
        QTest::newRow("part not asked for")
            << 0 << QStringList{"206 0-99 v1", "200 v1"} << QStringList{"-", "-"} << "saved v1";
        QTest::newRow("part of another version")
            << 120000 << QStringList{"206 120000-299999 v2", "200 v2"}
            << QStringList{"120000- v1", "-"} << "saved v2";
        QTest::newRow("another part than asked")
            << 120000 << QStringList{"206 100000-299999 v1", "200 v1"}
            << QStringList{"120000- v1", "-"} << "saved v1";
        QTest::newRow("part of an unknown total")
            << 120000 << QStringList{"206 120000-299999/* v1", "200 v1"}
            << QStringList{"120000- v1", "-"} << "saved v1";
        QTest::newRow("parts of two totals")
            << 120000
            << QStringList{"206 120000-120099 v1", "206 120100-299999/400000 v1", "200 v1"}
            << QStringList{"120000- v1", "120100- v1", "-"} << "saved v1";
        QTest::newRow("cut whole answer")
            << 0 << QStringList{"200 v1 cut 150000", "206 150000-299999 v1"}
            << QStringList{"-", "150000- v1"} << "saved v1";
        QTest::newRow("only ever a part")
            << 0 << QStringList{"206 0-99 v1"} << QStringList{"-", "-", "-"}
            << "failed big.jpg: server sent another part of the file";
    }
    void partsAreJoinedOnlyWhenTheyFit() {
        QFETCH(int, kept);
        QFETCH(QStringList, answers);
        QFETCH(QStringList, asked);
        QFETCH(QString, outcome);
        const QMap<QByteArray, QByteArray> versions{{"v1", BinaryBody(300000)},
                                                    {"v2", BinaryBody(300005).mid(5)}};
        QList<HttpRoute> routes;
        for (const QString& answer : answers)
            routes.append(Answer(answer, versions));
        server->setRoutes("/big.jpg", routes);
        if (kept > 0) {
            const QString part = Path("big.jpg.part");
            QVERIFY(WriteFile(part, versions["v1"].left(kept)));
            QVERIFY(SetAttribute(part, "user.quillmar.source", server->url("big.jpg").toUtf8()));
            QVERIFY(SetAttribute(part, "user.quillmar.validator", "\"v1\""));
        }

        const auto reports = Run(Job({"big.jpg"}));
        QVERIFY(reports);
        QStringList sent;
        for (const testsupport::HttpRequest& request : server->requests())
            sent << (request.headers.value("range").mid(6) + ' ' +
                     request.headers.value("if-range").replace('"', ""))
                        .trimmed();
        QCOMPARE(sent.replaceInStrings(QRegularExpression("^$"), "-"), asked);
        const QStringList finished =
            reports->Lines().filter(QRegularExpression("^(saved|failed) "));
        if (outcome.startsWith("saved ")) {
            QCOMPARE(finished, QStringList({"saved big.jpg"}));
            QVERIFY(ReadFile(Path("big.jpg")) == versions[outcome.mid(6).toUtf8()]);
            QCOMPARE(filesIn(folder->path()), QStringList({"big.jpg"}));
        } else {
            QCOMPARE(finished, QStringList({outcome}));
            QCOMPARE(filesIn(folder->path()), QStringList());
        }
    }

    // A partial file that is not only ours (it has another name too, as a
    // backup made with hard links), or whose mark could carry a header of
    // its own into the request, is not continued: the file is fetched whole
    // beside it, leaving the other name as it was.
    void untrustedPartialsAreNotContinued_data() {
        QTest::addColumn<QByteArray>("validator");
        QTest::addColumn<bool>("linked");
        QTest::newRow("hard link") << QByteArray("\"v1\"") << true;
        QTest::newRow("line break") << QByteArray("\"v1\"\r\nX-Injected: yes") << false;
        QTest::newRow("nul") << QByteArray("\"v1\"\0X-Injected: yes", 21) << false;
        QTest::newRow("tab") << QByteArray("\"v1\"\tx") << false;
        QTest::newRow("delete") << QByteArray("\"v1\"\x7f") << false;
    }
    void untrustedPartialsAreNotContinued() {
        QFETCH(QByteArray, validator);
        QFETCH(bool, linked);
        const QByteArray body = BinaryBody(300000);
        HttpRoute route{200, "image/jpeg", body, {{"ETag", "\"v1\""}}};
        route.ranges = true;
        server->setRoute("/big.jpg", route);
        const QString part = Path("big.jpg.part");
        QVERIFY(WriteFile(part, body.left(100000)));
        QVERIFY(SetAttribute(part, "user.quillmar.source", server->url("big.jpg").toUtf8()));
        QVERIFY(SetAttribute(part, "user.quillmar.validator", validator));
        QTemporaryDir backup;
        const QString other = backup.filePath("big.jpg.part");
        QVERIFY(!linked || ::link(QFile::encodeName(part).constData(),
                                  QFile::encodeName(other).constData()) == 0);

        const auto reports = Run(Job({"big.jpg"}));
        QVERIFY(reports);
        QCOMPARE(reports->Lines("saved "), QStringList({"big.jpg"}));
        QVERIFY(ReadFile(Path("big.jpg")) == body);
        const QList<testsupport::HttpRequest> requests = server->requests();
        QCOMPARE(requests.size(), 1);
        for (const QByteArray header : {"range", "if-range", "x-injected"})
            QVERIFY(!requests[0].headers.contains(header));
        if (linked) {
            QVERIFY(ReadFile(other) == body.left(100000));
            QVERIFY(ReadFile(part) == body.left(100000));
        }
    }

    // A user name and password in a picture's or its page's address reach
    // neither the file's attributes nor its info file; query and fragment stay.
    void loginsAreNotWrittenOntoFiles() {
        server->setFile("/p.jpg", "picture", "image/jpeg");
        const QString login =
            QStringLiteral("http://alice:s3cret@127.0.0.1:%1/").arg(server->port());
        DownloadJob job;
        job.Add(folder->path(), "p.jpg", login + "p.jpg?size=big");
        job.Rules.Page = QUrl(login + "gallery.html?id=7#top");
        job.WriteInfo = true;
        const auto reports = Run(job);
        QVERIFY(reports);
        QCOMPARE(reports->Lines("saved "), QStringList({"p.jpg"}));
        QCOMPARE(AttributeOf(Path("p.jpg"), "user.xdg.origin.url"),
                 server->url("p.jpg?size=big").toUtf8());
        QCOMPARE(AttributeOf(Path("p.jpg"), "user.xdg.referrer.url"),
                 server->url("gallery.html?id=7#top").toUtf8());
        const QByteArray info = ReadFile(Path("p.jpg.json"));
        QVERIFY(info.contains("p.jpg?size=big") && info.contains("gallery.html?id=7#top"));
        QVERIFY2(!info.contains("alice") && !info.contains("s3cret"), info.constData());
    }

    // A highly compressed answer (128 MiB from 130 KB) under a speed limit is
    // saved whole: the pace counts the bytes that come over the connection,
    // and none of the decoded ones wait in memory.
    void compressedAnswerIsPacedByItsBytesOnTheWire() {
        const QByteArray zeros(128 * 1024 * 1024, '\0');
        server->setRoute(
            "/flat.bmp",
            {200, "image/bmp", qCompress(zeros, 9).mid(4), {{"Content-Encoding", "deflate"}}});
        DownloadJob job = Job({"flat.bmp"});
        job.Rules.MaxBytesPerSecond = 32 * 1024 * 1024;
        const auto reports = Run(job);
        QVERIFY(reports);
        QCOMPARE(reports->Lines("saved "), QStringList({"flat.bmp"}));
        QCOMPARE(QFileInfo(Path("flat.bmp")).size(), zeros.size());
    }

    // Paused, a job holds no transfer and the others go on: cancelling one of
    // two leaves the paused one, which resumes where it stopped and ends whole.
    void pausedJobResumesWithRangeWhileAnotherIsCancelled() {
        const QByteArray body = BinaryBody(3 * 1024 * 1024);
        server->setRoute("/big.jpg", SlowPicture(body, "\"v1\"", true));
        server->setRoute("/other.jpg", SlowPicture(body, "\"o\"", false));
        auto paused = std::make_shared<Reports>();
        const std::shared_ptr<DownloadHandle> handle =
            registry->Start(Job({"big.jpg"}), std::make_unique<RecordingSink>(paused));
        auto other = std::make_shared<Reports>();
        const std::shared_ptr<DownloadHandle> otherHandle =
            registry->Start(Job({"other.jpg"}), std::make_unique<RecordingSink>(other));
        QVERIFY(handle && otherHandle);
        QTRY_VERIFY_WITH_TIMEOUT(handle->Progress().bytesReceived > 256 * 1024, 30000);
        handle->Pause();
        QTRY_COMPARE_WITH_TIMEOUT(handle->Status(), DownloadHandle::State::Paused, 30000);
        const qint64 received = handle->Progress().bytesReceived;
        QCOMPARE(handle->Progress().filesTotal, 1);
        otherHandle->Cancel();
        QTRY_VERIFY_WITH_TIMEOUT(other->Ended(), 30000);
        QCOMPARE(other->Lines("failed "), QStringList({"other.jpg: cancelled"}));
        QCOMPARE(otherHandle->Status(), DownloadHandle::State::Ended);
        QVERIFY(!paused->Ended());
        server->clearRequests();

        handle->Resume();
        QTRY_VERIFY_WITH_TIMEOUT(paused->Ended(), 60000);
        QCOMPARE(paused->Lines("saved "), QStringList({"big.jpg"}));
        QVERIFY(ReadFile(Path("big.jpg")) == body);
        const QList<testsupport::HttpRequest> requests = server->requests();
        QCOMPARE(requests.size(), 1);
        QVERIFY(requests[0].headers.value("range").mid(6).chopped(1).toLongLong() >= received);
        QCOMPARE(filesIn(folder->path()), QStringList({"big.jpg"}));
    }

    // Requests to one host keep the wait between them, whenever they are
    // asked for; other hosts (another port is another host) have turns of
    // their own, and a host that asked to slow down holds its requests until
    // then. "HOST@MS" books a request at MS, "HOST@MS+HOLD" has the host ask
    // at MS for nothing before MS+HOLD.
    void hostTurnsKeepTheWait_data() {
        QTest::addColumn<double>("wait");
        QTest::addColumn<QString>("steps");
        QTest::addColumn<QString>("starts");
        QTest::newRow("no wait") << 0.0 << "a@0 a@0 a@7"
                                 << "0 0 7";
        QTest::newRow("one host spaced") << 1.0 << "a@0 a@0 a@0"
                                         << "0 1000 2000";
        QTest::newRow("hosts apart") << 1.0 << "a@0 b@0 a@0 b@300"
                                     << "0 b0 1000 b1000";
        QTest::newRow("ports apart") << 1.0 << "a:81@0 a:82@0 a:81@0"
                                     << "0 0 1000";
        QTest::newRow("late asks wait less") << 0.5 << "a@0 a@2000 a@2100"
                                             << "0 2000 2500";
        QTest::newRow("fractions") << 0.25 << "a@0 a@0 a@0"
                                   << "0 250 500";
        QTest::newRow("local files") << 1.0 << "@0 @0 a@0"
                                     << "0 0 0";
        QTest::newRow("slowed down") << 0.0 << "a@0 a@10+3000 a@20 b@20 a@20"
                                     << "0 3010 b20 3010";
        QTest::newRow("slowed and spaced") << 1.0 << "a@0 a@100+500 a@100 a@100"
                                           << "0 1000 2000";
    }

    void hostTurnsKeepTheWait() {
        QFETCH(double, wait);
        QFETCH(QString, steps);
        QFETCH(QString, starts);
        HostSchedule schedule;
        schedule.SetWait(wait, false);
        const HostSchedule::Clock::time_point zero{};
        const auto at = [&](const QString& milliseconds) {
            return zero + std::chrono::milliseconds(milliseconds.toInt());
        };
        QStringList booked;
        for (const QString& step : steps.split(' ')) {
            const QStringList parts = step.split(QRegularExpression("[@+]"));
            const QUrl address(parts[0].isEmpty() ? QString("file:///picture.jpg")
                                                  : "http://" + parts[0] + "/picture.jpg");
            if (parts.size() == 3) {
                schedule.SlowDown(address,
                                  at(parts[1]) + std::chrono::milliseconds(parts[2].toInt()),
                                  at(parts[1]));
                continue;
            }
            const auto start = schedule.Book(address, at(parts[1]));
            booked << (parts[0] == "a" || parts[0].startsWith("a:") ? QString() : parts[0]) +
                          QString::number(
                              std::chrono::duration_cast<std::chrono::milliseconds>(start - zero)
                                  .count());
        }
        QCOMPARE(booked.join(' '), starts);
    }

    // A random wait is drawn for each turn, between half and one and a half
    // times the wait; a slow-down is news only while the host is not slowed.
    void randomWaitsStayAroundTheWait() {
        HostSchedule schedule;
        schedule.SetWait(1.0, true);
        const QUrl address("http://a/x.jpg");
        HostSchedule::Clock::time_point last = schedule.Book(address, {});
        QSet<qint64> gaps;
        for (int turn = 0; turn < 20; ++turn) {
            const auto start = schedule.Book(address, {});
            const qint64 gap =
                std::chrono::duration_cast<std::chrono::milliseconds>(start - last).count();
            QVERIFY2(gap >= 500 && gap <= 1500, qPrintable(QString::number(gap)));
            gaps.insert(gap);
            last = start;
        }
        QVERIFY(gaps.size() > 1);
        const HostSchedule::Clock::time_point now = HostSchedule::Clock::now();
        QVERIFY(schedule.SlowDown(address, now + std::chrono::seconds(3), now));
        QVERIFY(!schedule.SlowDown(address, now + std::chrono::seconds(4), now));
        QVERIFY(schedule.Due(address) >= now + std::chrono::seconds(4));
    }

    // A host answering 429 with Retry-After holds every transfer to it, not
    // only the retry of that file, and the job says so once.
    // Of several transfers side by side, those started before the host asked
    // go on; past the connections to one host, none is queued to go out
    // while the host is held.
    void hostAskingToSlowDownHoldsAllItsTransfers_data() {
        QTest::addColumn<int>("parallel");
        QTest::addColumn<int>("perSite");
        QTest::addColumn<int>("before"); // requests that go out before the host asks
        QTest::newRow("side by side") << 2 << 4 << 2;
        QTest::newRow("one connection") << 4 << 1 << 1;
    }
    void hostAskingToSlowDownHoldsAllItsTransfers() {
        QFETCH(int, parallel);
        QFETCH(int, perSite);
        QFETCH(int, before);
        server->setRoutes("/busy.jpg", {{429, "text/html", "", {{"Retry-After", "2"}}},
                                        {200, "image/jpeg", "busy", {}}});
        const QStringList others = {"o1.jpg", "o2.jpg", "o3.jpg"};
        for (const QString& name : others)
            server->setFile("/" + name.toUtf8(), name.toUtf8(), "image/jpeg");
        DownloadJob job = Job(QStringList("busy.jpg") + others);
        job.Parallel = parallel;
        job.PerSite = perSite;
        const auto reports = Run(job);
        QVERIFY(reports);
        QCOMPARE(reports->Lines("message waiting "),
                 QStringList("2 s: " + HostSchedule::HostOf(QUrl(server->url())) +
                             " asked to slow down"));
        QCOMPARE(filesIn(folder->path()), QStringList({"busy.jpg", "o1.jpg", "o2.jpg", "o3.jpg"}));
        const QList<testsupport::HttpRequest> requests = server->requests();
        QCOMPARE(requests.size(), 5);
        for (int later = before; later < requests.size(); ++later)
            QVERIFY2(requests[later].atMs - requests[0].atMs >= 1900,
                     requests[later].path + ' ' + QByteArray::number(requests[later].atMs));
    }

    // A limit holds for the job's transfers together, also across a pause.
    void speedLimitHoldsForTheWholeJob() {
        const QByteArray body = BinaryBody(256 * 1024);
        for (const QString name : {"a.jpg", "b.jpg", "c.jpg"})
            server->setRoute(name.toUtf8().prepend('/'), SlowPicture(body, "\"v\"", true));
        DownloadJob job = Job({"a.jpg", "b.jpg", "c.jpg"});
        job.Parallel = 3;
        job.Rules.MaxBytesPerSecond = 256 * 1024;
        QElapsedTimer clock;
        clock.start();
        auto reports = std::make_shared<Reports>();
        const std::shared_ptr<DownloadHandle> handle =
            registry->Start(job, std::make_unique<RecordingSink>(reports));
        QVERIFY(handle);
        QTRY_VERIFY_WITH_TIMEOUT(handle->Progress().bytesReceived > 64 * 1024, 30000);
        handle->Pause();
        QTRY_COMPARE_WITH_TIMEOUT(handle->Status(), DownloadHandle::State::Paused, 30000);
        handle->Resume();
        QTRY_VERIFY_WITH_TIMEOUT(reports->Ended(), 60000);
        // 768 KiB at 256 KiB a second (3 s), less what the pace saves up before
        // the first bytes and across the pause (a quarter second each) and
        // the last block's overdraft.
        QVERIFY2(clock.elapsed() >= 2300, qPrintable(QString::number(clock.elapsed())));
        for (const QString name : {"a.jpg", "b.jpg", "c.jpg"})
            QVERIFY(ReadFile(Path(name)) == body);
    }

    // Jobs given one pace keep to it together, as the window's downloads do.
    void jobsSharingAPaceKeepToItTogether() {
        const QByteArray body = BinaryBody(128 * 1024);
        server->setFile("/a.jpg", body, "image/jpeg");
        server->setFile("/b.jpg", body, "image/jpeg");
        const auto pace = std::make_shared<RatePacer>(128 * 1024);
        QElapsedTimer clock;
        clock.start();
        std::vector<std::shared_ptr<Reports>> jobs;
        for (const QString name : {"a.jpg", "b.jpg"}) {
            jobs.push_back(std::make_shared<Reports>());
            QVERIFY(
                registry->Start(Job({name}), std::make_unique<RecordingSink>(jobs.back()), pace));
        }
        for (const auto& reports : jobs)
            QTRY_VERIFY_WITH_TIMEOUT(reports->Ended(), 60000);
        // 256 KiB at 128 KiB a second, less a quarter second saved up.
        QVERIFY2(clock.elapsed() >= 1600, qPrintable(QString::number(clock.elapsed())));
        QVERIFY(ReadFile(Path("a.jpg")) == body && ReadFile(Path("b.jpg")) == body);
    }

    // Speed and time left come from the last few seconds of bytes.
    void totalsTellSpeedAndTimeLeft() {
        DownloadHandle handle(nullptr);
        const auto start = DownloadHandle::Clock::now();
        handle.Record(0, 2, 0, 10000, start);
        handle.Record(0, 2, 1000, 10000, start + std::chrono::seconds(1));
        handle.Record(1, 2, 3000, 10000, start + std::chrono::seconds(2));
        QCOMPARE(handle.Progress().bytesPerSecond, qint64(1500));
        QCOMPARE(handle.Progress().secondsLeft, qint64(5));
        handle.Record(1, 2, 3000, 10000, start + std::chrono::seconds(6));
        QCOMPARE(handle.Progress().bytesPerSecond, qint64(0));
        QCOMPARE(handle.Progress().secondsLeft, qint64(-1));
    }

    // Four at once, and no fifth until one ends; a cancel ends them all long
    // before their bodies could end (each takes over ten seconds), starts
    // nothing more and leaves no file, named or not.
    void cancelStopsEveryTransferAndStartsNoMore() {
        server->setFile("/one.jpg", "one", "image/jpeg");
        const QStringList slow = {"a.jpg", "b.jpg", "c.jpg", "d.jpg", "e.jpg", "f.jpg"};
        for (const QString& name : slow)
            server->setRoute("/" + name.toUtf8(),
                             {200, "image/jpeg", BinaryBody(4 * 1024 * 1024), {}, 16 * 1024, 50});
        DownloadJob job = Job(QStringList("one.jpg") + slow);
        job.Parallel = 4;
        const auto reports = Start(job);
        QTRY_COMPARE_WITH_TIMEOUT(server->requests().size(), 5, 30000);
        QTRY_VERIFY_WITH_TIMEOUT(UnnamedBytesIn(folder->path()) > 0, 30000);
        QCOMPARE(server->requests().size(), 5);

        QElapsedTimer cancelling;
        cancelling.start();
        registry->RequestCancelAll();
        QTRY_VERIFY_WITH_TIMEOUT(reports->Ended(), 30000);
        QVERIFY2(cancelling.elapsed() < 5000, qPrintable(QString::number(cancelling.elapsed())));
        QCOMPARE(filesIn(folder->path()), QStringList({"one.jpg"}));
        QCOMPARE(UnnamedBytesIn(folder->path()), -1);
        QCOMPARE(reports->Lines("files left ").join(' '), QStringLiteral("7 6 5 4 3 2"));
        QCOMPARE(reports->Lines("failed ").filter(": cancelled").size(), 4);
        QVERIFY(reports->Lines("message ").isEmpty());
    }

    // Four at once: each file is reported once as it ends, files left only goes
    // down, and passing failures (a busy server, an empty reply) are tried again.
    void parallelTransfersReportAndRetryEachFileOnce() {
        const HttpRoute busy{503, "text/html", "", {}},
            waitFour{503, "text/html", "", {{"Retry-After", "4"}}};
        HttpRoute hangUp; // on a new connection: on a reused one the library itself tries again
        hangUp.hangUp = true;
        server->setRoutes("/later.jpg", {waitFour, {200, "image/jpeg", "later", {}}});
        server->setRoutes("/dropped.jpg", {hangUp, {200, "image/jpeg", "dropped", {}}});
        server->setRoutes("/flaky.jpg", {busy, busy, {200, "image/jpeg", "flaky", {}}});
        server->setRoute("/too-long.jpg", {503, "text/html", "", {{"Retry-After", "120"}}});
        server->setRoute("/broken.jpg", {500, "text/html", "", {}});
        const QStringList quick = {"q1.jpg", "q2.jpg", "q3.jpg", "q4.jpg", "q5.jpg"};
        for (const QString& name : quick)
            server->setFile("/" + name.toUtf8(), name.toUtf8(), "image/jpeg");
        DownloadJob job = Job(QStringList({"later.jpg", "dropped.jpg", "flaky.jpg", "too-long.jpg",
                                           "broken.jpg", "gone.jpg"}) +
                              quick);
        job.Add(folder->path(), "local.jpg", "file:///etc/hostname?.jpg"); // not from a web page
        job.Parallel = 4;

        const auto reports = Run(job);
        QVERIFY(reports);
        QCOMPARE(reports->Lines("files left ").join(' '),
                 QStringLiteral("12 11 10 9 8 7 6 5 4 3 2 1 0"));
        QCOMPARE(reports->Lines("message "),
                 QStringList({"waiting 4 s: " + HostSchedule::HostOf(QUrl(server->url())) +
                                  " asked to slow down",
                              "Download complete: 8 saved, 0 already saved, 0 skipped, 4 failed"}));
        QCOMPARE(filesIn(folder->path()),
                 QStringList({"dropped.jpg", "flaky.jpg", "later.jpg", "q1.jpg", "q2.jpg", "q3.jpg",
                              "q4.jpg", "q5.jpg"}));
        QStringList failures = reports->Lines("failed ");
        failures.sort();
        QCOMPARE(failures, QStringList({"broken.jpg: server answered 500 (4 tries)",
                                        "gone.jpg: server answered 404",
                                        "local.jpg: not allowed from this page",
                                        "too-long.jpg: server answered 503, asked to wait 120 "
                                        "seconds"}));
        // Each wait is told, with the try it waits for: flaky.jpg twice, broken.jpg to the last.
        QStringList waits = reports->Lines("retry ").filter(QRegularExpression("^[024]:"));
        waits.sort();
        QCOMPARE(waits, QStringList({"0: try 2 of 4", "2: try 2 of 4", "2: try 3 of 4",
                                     "4: try 2 of 4", "4: try 3 of 4", "4: try 4 of 4"}));
        QMap<QByteArray, QList<qint64>> arrivals;
        for (const auto& request : server->requests())
            arrivals[request.path].append(request.atMs);
        const QList<qint64> later = arrivals["/later.jpg"], flaky = arrivals["/flaky.jpg"];
        QVERIFY(later.size() == 2 && later[1] - later[0] >= 3900); // as Retry-After asked
        QVERIFY(flaky.size() == 3 && flaky[2] - flaky[0] >= 2900); // 1 s, then 2 s
    }

    // A name without an extension, served without a useful type, is saved when
    // its first bytes begin a picture, with that picture's extension; other
    // bytes still fail and leave nothing.
    void picturesWithoutAUsefulTypeAreKnownByTheirFirstBytes() {
        const QByteArray png("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16);
        server->setFile("/shot", png, "application/octet-stream");
        server->setFile("/photo", "\xff\xd8\xff\xe0 JFIF", "");
        server->setFile("/page", "<!DOCTYPE html><svg></svg>", "application/octet-stream");
        server->setFile("/blob", "BMW", "");
        const auto reports = Run(Job({"shot", "photo", "page", "blob"}));
        QVERIFY(reports);
        QCOMPARE(filesIn(folder->path()), QStringList({"photo.jpg", "shot.png"}));
        QCOMPARE(ReadFile(Path("shot.png")), png);
        QCOMPARE(reports->Lines("failed "),
                 QStringList({"page: not a picture: application/octet-stream",
                              "blob: not a picture: no type given"}));
    }

    // What a job's files came to, as the worker reports them ("saved", or
    // "failed" with a reason, "already saved" when the folder held the bytes),
    // and files a record left out, tell one closing message.
    void countsTellTheClosingMessage_data() {
        QTest::addColumn<QStringList>("reported");
        QTest::addColumn<int>("skipped");
        QTest::addColumn<QString>("message");
        QTest::newRow("none") << QStringList() << 0 << "Download complete";
        QTest::newRow("all saved") << QStringList({"saved", "saved"}) << 0 << "Download complete";
        QTest::newRow("one of each")
            << QStringList(
                   {"saved", "saved", "saved", "saved|already saved", "failed|server answered 404"})
            << 2 << "Download complete: 3 saved, 1 already saved, 2 skipped, 1 failed";
        QTest::newRow("all there already")
            << QStringList({"saved|already saved"}) << 0
            << "Download complete: 0 saved, 1 already saved, 0 skipped, 0 failed";
        QTest::newRow("only skipped")
            << QStringList() << 1
            << "Download complete: 0 saved, 0 already saved, 1 skipped, 0 failed";
        QTest::newRow("cancelled apart")
            << QStringList({"saved", "failed|cancelled", "failed|not a picture: text/html"}) << 0
            << "Download complete: 1 saved, 0 already saved, 0 skipped, 1 failed, 1 cancelled";
    }

    void countsTellTheClosingMessage() {
        QFETCH(QStringList, reported);
        QFETCH(int, skipped);
        DownloadCounts counts;
        for (const QString& file : reported)
            counts.Add(DownloadCounts::KindOf(file.startsWith("saved"), file.section('|', 1)));
        for (int i = 0; i < skipped; ++i)
            counts.Add(DownloadCounts::Kind::Skipped);
        QTEST(counts.CompletionMessage(), "message");
    }

    // A name longer than the folder takes is cut before its extension, between
    // characters, with room for the number a taken name gets, in the job as in
    // the folder.
    void longNamesAreCutToFitTheFolder() {
        const QString accents(150, QChar(0xe9)); // 300 bytes in UTF-8
        const QString smiley = QString::fromUtf8("\xf0\x9f\x98\x80");
        const QString smileys = smiley.repeated(70);
        server->setFile("/a.jpg", "a", "image/jpeg");
        server->setFile("/b.jpg", "b", "image/jpeg");
        server->setFile("/c.png", "c", "image/png");
        QVERIFY(WriteFile(Path(smiley.repeated(62) + ".png"), "the user's own"));
        DownloadJob job;
        job.AddListed(folder->path(), accents + ".jpg", server->url("a.jpg"));
        job.AddListed(folder->path(), accents + ".jpg", server->url("b.jpg"));
        job.AddListed(folder->path(), smileys + ".png", server->url("c.png"));
        const auto reports = Run(job);
        QVERIFY(reports);
        QCOMPARE(reports->Lines("failed "), QStringList());
        QCOMPARE(ReadFile(Path(accents.left(125) + ".jpg")), QByteArray("a"));
        QCOMPARE(ReadFile(Path(accents.left(123) + " (2).jpg")), QByteArray("b"));
        QCOMPARE(ReadFile(Path(smiley.repeated(61) + " (2).png")), QByteArray("c"));
    }

    // What the File Names dialog shows for a template is what the job saves:
    // a name the template leaves without an extension keeps the listed one,
    // and one listed without any says that its type's will follow.
    void previewNamesAreTheSavedNames_data() {
        QTest::addColumn<QString>("names");
        for (const char* names : {"{name}", "{name}.{ext}", "{site}/{num:03}-{name}",
                                  "{title}/{name}-{w}x{h}", "{title}", "{num}.txt"})
            QTest::newRow(names) << names;
    }
    void previewNamesAreTheSavedNames() {
        QFETCH(QString, names);
        server->setFile("/photo01.jpg", "one", "image/jpeg");
        server->setFile("/photo02.JPEG", "two", "image/jpeg");
        server->setFile("/render", "three", "image/png");
        JobBuilder builder({QUrl(server->url("g.html")), RefererPolicy(), {}, "Trip"},
                           folder->path(), 1);
        builder.SetNames(NameTemplate(names), QDate(2026, 1, 1));
        for (const char* name : {"photo01.jpg", "photo02.JPEG", "render"})
            builder.AddLineFrom({name, server->url(name)}, QUrl(), RefererPolicy());
        QVERIFY(Run(builder.Job()));
        QStringList saved;
        for (QDirIterator file(folder->path(), QDir::Files, QDirIterator::Subdirectories);
             file.hasNext();)
            saved << QDir(folder->path()).relativeFilePath(file.next());
        saved.sort();
        const QString typed = " (+ the extension of its type)";
        QStringList shown = builder.SavedNames();
        QCOMPARE(shown.filter(typed).size(), 1);
        shown.replaceInStrings(typed, ".png");
        shown.sort();
        QCOMPARE(shown, saved);
    }

    // The first worker to end must not clear the state of one still running; a
    // cancel stops the workers running when it is made, no later one; a registry
    // going away ends what still runs first.
    void registryRunsUntilTheLastWorkerEnds() {
        HttpRoute stalled;
        stalled.stall = true;
        server->setRoute("/stall.jpg", stalled);
        server->setFile("/quick.jpg", "quick", "image/jpeg");
        const auto stalledRun = Start(Job({"stall.jpg"}));
        const auto quick = Start(Job({"quick.jpg"}));
        QTRY_VERIFY_WITH_TIMEOUT(quick->Ended(), 30000);
        QTRY_COMPARE_WITH_TIMEOUT(registry->RunningCount(), 1, 30000);

        QTRY_COMPARE_WITH_TIMEOUT(server->requests().size(), 2, 30000);
        registry->RequestCancelAll();
        const auto startedAfter = Start(Job({"quick.jpg"}));
        QTRY_VERIFY_WITH_TIMEOUT(stalledRun->Ended() && startedAfter->Ended(), 30000);
        QTRY_VERIFY_WITH_TIMEOUT(!registry->DownloadRunning(), 30000);
        QCOMPARE(stalledRun->Lines("message ") + startedAfter->Lines("message "),
                 QStringList({"Download complete: 0 saved, 1 already saved, 0 skipped, 0 failed"}));

        const auto last = Start(Job({"stall.jpg"}));
        QTRY_COMPARE_WITH_TIMEOUT(server->requests().size(), 4, 30000);
        registry.reset();
        QVERIFY(last->Ended() && last->Lines("message ").isEmpty());
    }
};

QUILLMAR_TEST_MAIN(DownloadWorkerTest)
#include "tst_downloadworker.moc"
