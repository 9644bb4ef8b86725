// A save against `veltaro-admin serve` whose connection, or the server itself, gives out: the
// program reaches serve through a relay in this test that passes bytes on and, once armed,
// cuts the save request at a moment picked by the bytes it has seen. A cut takes every
// connection open at that moment with it, unseen by the program until it sends on one. Each
// time the document is stored old or new whole, the editor says so in Korean until "저장" is
// pressed again and keeps what was typed, and that "저장", the first after the connection
// returns, stores the new document once, on no connection from before the cut.
#include "constants/edu/edu_kind.h"
#include "desktop/screens/cost/cost_detail_page.h"
#include "desktop/screens/cost/safety_health_cost_write_screen.h"
#include "desktop/screens/edu/edu_attendee_card.h"
#include "desktop/screens/edu/education_log_write_screen.h"
#include "desktop/screens/photosheet/photo_sheet_write.h"
#include "desktop/screens/tbm/ra_tbm_write.h"
#include "desktop/widgets/kit/attendee_rows.h"
#include "desktop/widgets/kit/doc_editor.h"
#include "desktop/widgets/photosheet/photo_sheet_panel.h"
#include "models/accounts/profile.h"
#include "models/cost/cost_statement.h"
#include "models/edu/education_log.h"
#include "models/photosheet/photo_owner_type.h"
#include "models/photosheet/photo_sheet_item.h"
#include "models/sites/worker_profile.h"
#include "platform/async/async.h"
#include "platform/backend/backend_client.h"
#include "platform/embedded/embedded_project.h"
#include "platform/http/http_client.h"
#include "platform/http/network_failure.h"
#include "services/accounts/auth_service.h"
#include "services/cost/cost_statement_services.h"
#include "services/edu/education_log_service.h"
#include "services/kit/document_save.h"
#include "services/kit/ensure_id.h"
#include "services/photosheet/photo_sheet_service.h"
#include "services/sites/worker_profile_service.h"
#include "services/tbm/tbm_service.h"
#include "support/image_bytes.h"
#include "support/keys.h"
#include "support/site_ref.h"
#include "support/temp_dir.h"
#include "support/wait.h"
#include "widgets/growing_text_edit.h"
#include "widgets/toast.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QLineEdit>
#include <QMutex>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QSemaphore>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>

#include <atomic>
#include <csignal>
#include <cstdio>
#include <optional>

namespace veltaro {
namespace {

const QString kEmail = QStringLiteral("admin@veltaro.test");
const QString kPassword = QStringLiteral("served-password");

// Where the save gives out.
enum class Moment {
    beforeTheServer,     // the connection dropped with the request whole at the relay, none of it sent on
    answerLost,          // the request applied, its answer dropped on the way back
    midUpload,           // the connection cut with half the request passed on to serve
    serveKilledMidway,   // serve killed with half the request sent to it
    serveKilledWithSave, // serve killed once the whole request was handed to it; no answer gets back
};

const char* nameOf(Moment moment)
{
    switch (moment) {
    case Moment::beforeTheServer: return "dropped before the server";
    case Moment::answerLost: return "answer lost after the server applied it";
    case Moment::midUpload: return "cut with half the request sent";
    case Moment::serveKilledMidway: return "serve killed, half the request sent";
    case Moment::serveKilledWithSave: return "serve killed, the whole request sent";
    }
    return "";
}

bool killsServe(Moment moment) { return moment == Moment::serveKilledMidway || moment == Moment::serveKilledWithSave; }

// A write: while armed, the only ones are the save's (its archive runs once it succeeded).
bool isWrite(const QByteArray& method) { return method != "GET" && method != "HEAD"; }

// The length of the first whole request in `bytes` (0 while it is still arriving) and its
// method. A body not sized by Content-Length (chunked, or held for "100 Continue") is not
// told apart here: `unreadable` says so.
qsizetype wholeRequest(const QByteArray& bytes, QByteArray* method, bool* unreadable)
{
    const qsizetype headEnd = bytes.indexOf("\r\n\r\n");
    if (headEnd < 0)
        return 0;
    const QList<QByteArray> lines = bytes.left(headEnd).split('\n');
    *method = lines.first().trimmed().split(' ').value(0);
    qsizetype bodyLength = 0;
    for (const QByteArray& line : lines.mid(1)) {
        const qsizetype colon = line.indexOf(':');
        const QByteArray name = line.left(colon).trimmed().toLower();
        if (name == "content-length")
            bodyLength = line.mid(colon + 1).trimmed().toLongLong();
        else if (name == "transfer-encoding" || name == "expect")
            *unreadable = true;
    }
    const qsizetype whole = headEnd + 4 + bodyLength;
    return bytes.size() >= whole ? whole : 0;
}

// Between the program and serve, on a thread of its own (the test's thread blocks in the
// services it calls): passes every byte on, and while armed cuts each write at the moment. Connections made while serve is down are closed at once, as a refused connect is.
class SaveCutRelay final : public QThread {
public:
    SaveCutRelay()
    {
        start();
        listening_.acquire();
    }
    ~SaveCutRelay() override
    {
        quit();
        wait();
    }

    QUrl url() const { return QUrl(QStringLiteral("http://127.0.0.1:%1").arg(port_)); }
    void setServer(quint16 port) { server_ = port; }
    void arm(Moment moment, qint64 servePid)
    {
        QMutexLocker lock(&mutex_);
        armed_ = moment;
        servePid_ = servePid;
        cuts_ = 0;
    }
    void disarm()
    {
        QMutexLocker lock(&mutex_);
        armed_.reset();
    }
    // Save requests cut since arm(): a client that sends a dropped request again is cut again.
    int cuts() const { return cuts_; }
    bool sawUnreadableRequest() const { return unreadable_; }
    // Every connection open now dies unseen, as a cut the program did not meet leaves it: the
    // next request on one is dropped unsent and the connection reset. A cut does the same.
    void forgetConnections() { ++forgotten_; }
    // Requests that came on a connection from before a cut.
    int staleRequests() const { return staleRequests_; }

protected:
    void run() override
    {
        QTcpServer listener;
        listener.listen(QHostAddress::LocalHost, 0);
        port_ = listener.serverPort();
        QObject::connect(&listener, &QTcpServer::newConnection, [&listener, this] {
            while (QTcpSocket* client = listener.nextPendingConnection())
                pipe(client);
        });
        listening_.release();
        exec();
    }

private:
    struct Pipe {
        QTcpSocket* client = nullptr;
        QTcpSocket* server = nullptr; // the client's child
        QByteArray pending;           // the client's bytes not yet a whole request
        bool dropAnswer = false;
        qint64 killWhenSent = 0; // serve's pid, killed once the bytes given it left here
        bool cutWhenSent = false;
        int generation = 0; // of forgetting: older than forgotten_, the connection is dead
    };

    void pipe(QTcpSocket* client)
    {
        const quint16 server = server_;
        if (server == 0) {
            client->abort();
            client->deleteLater();
            return;
        }
        auto p = std::make_shared<Pipe>();
        p->client = client;
        p->generation = forgotten_;
        p->server = new QTcpSocket(client);
        QObject::connect(client, &QTcpSocket::disconnected, client, [p] {
            p->server->abort();
            p->client->deleteLater();
        });
        QObject::connect(p->server, &QTcpSocket::disconnected, client, [p] { p->client->disconnectFromHost(); });
        QObject::connect(p->server, &QTcpSocket::errorOccurred, client, [p](QAbstractSocket::SocketError error) {
            if (error != QAbstractSocket::RemoteHostClosedError)
                p->client->abort();
        });
        QObject::connect(p->server, &QTcpSocket::connected, client, [this, p] {
            QObject::connect(p->client, &QTcpSocket::readyRead, p->client, [this, p] { fromClient(p); });
            fromClient(p);
        });
        QObject::connect(p->server, &QTcpSocket::readyRead, client, [p] {
            const QByteArray answer = p->server->readAll();
            if (p->dropAnswer)
                p->client->abort();
            else
                p->client->write(answer);
        });
        QObject::connect(p->server, &QTcpSocket::bytesWritten, client, [this, p] { killOnceSent(p); });
        p->server->connectToHost(QHostAddress::LocalHost, server);
    }

    void fromClient(const std::shared_ptr<Pipe>& p)
    {
        p->pending += p->client->readAll();
        for (;;) {
            QByteArray method;
            bool unreadable = false;
            const qsizetype length = wholeRequest(p->pending, &method, &unreadable);
            if (unreadable)
                unreadable_ = true;
            if (length == 0)
                return;
            const QByteArray request = p->pending.left(length);
            p->pending.remove(0, length);
            if (p->generation < forgotten_) {
                ++staleRequests_;
                p->client->abort();
                return;
            }
            std::optional<Moment> moment;
            qint64 pid = 0;
            {
                QMutexLocker lock(&mutex_);
                if (armed_ && isWrite(method)) {
                    moment = armed_;
                    pid = servePid_;
                    ++cuts_;
                    if (killsServe(*moment))
                        armed_ = Moment::beforeTheServer; // one kill; serve is down from then on
                }
            }
            if (!moment) {
                p->server->write(request);
                continue;
            }
            ++forgotten_; // the cut takes the other connections with it
            p->generation = forgotten_;
            switch (*moment) {
            case Moment::beforeTheServer: p->client->abort(); return;
            case Moment::answerLost:
                p->dropAnswer = true;
                p->server->write(request);
                return;
            case Moment::midUpload:
                p->cutWhenSent = true;
                p->dropAnswer = true;
                p->server->write(request.left(request.size() / 2));
                p->server->flush();
                killOnceSent(p);
                return;
            case Moment::serveKilledMidway:
            case Moment::serveKilledWithSave:
                p->killWhenSent = pid;
                p->dropAnswer = true; // an answer serve wrote as it died never counts as one
                p->server->write(*moment == Moment::serveKilledMidway ? request.left(request.size() / 2) : request);
                p->server->flush();
                killOnceSent(p);
                return;
            }
        }
    }

    void killOnceSent(const std::shared_ptr<Pipe>& p)
    {
        if (p->cutWhenSent && p->server->bytesToWrite() == 0) {
            p->cutWhenSent = false;
            p->client->abort();
            return;
        }
        if (p->killWhenSent == 0 || p->server->bytesToWrite() > 0)
            return;
        server_ = 0;
        ::kill(pid_t(p->killWhenSent), SIGKILL);
        p->killWhenSent = 0;
    }

    QSemaphore listening_;
    std::atomic<quint16> port_ = 0;
    std::atomic<quint16> server_ = 0;
    std::atomic<int> cuts_ = 0;
    std::atomic<int> forgotten_ = 0;
    std::atomic<int> staleRequests_ = 0;
    std::atomic<bool> unreadable_ = false;
    QMutex mutex_;
    std::optional<Moment> armed_;
    qint64 servePid_ = 0;
};

// `veltaro-admin serve` on a data folder, a child process of the test.
class Serve {
public:
    explicit Serve(QString dataDir) : dataDir_(std::move(dataDir)) {}
    ~Serve()
    {
        if (process_ && process_->state() != QProcess::NotRunning) {
            process_->terminate();
            process_->waitForFinished(test::hangGuardMs);
        }
    }

    // Started, and listening once it printed its address.
    bool start()
    {
        process_ = std::make_unique<QProcess>();
        process_->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process_->start(QStringLiteral(VELTARO_ADMIN_TOOL), {"serve", "--data", dataDir_, "--port", "0"});
        port_ = 0;
        anonKey_.clear();
        while (anonKey_.isEmpty() && process_->waitForReadyRead(test::hangGuardMs))
            while (process_->canReadLine()) {
                const QString line = QString::fromUtf8(process_->readLine()).trimmed();
                if (line.startsWith(QStringLiteral("URL: ")))
                    port_ = quint16(QUrl(line.mid(5)).port());
                else if (line.startsWith(QStringLiteral("ANON_KEY: ")))
                    anonKey_ = line.mid(10);
            }
        return port_ != 0 && !anonKey_.isEmpty();
    }
    // Ended by a kill, not by itself.
    bool waitKilled() const
    {
        if (process_->state() != QProcess::NotRunning && !process_->waitForFinished(test::hangGuardMs))
            return false;
        return process_->exitStatus() == QProcess::CrashExit;
    }

    qint64 pid() const { return process_->processId(); }
    quint16 port() const { return port_; }
    QString anonKey() const { return anonKey_; }

private:
    QString dataDir_;
    std::unique_ptr<QProcess> process_;
    quint16 port_ = 0;
    QString anonKey_;
};

// One document as a test case: its old version stored through the served project, its
// editor opened on it, the new version typed, and what is stored read back as one line.
struct Opened {
    std::function<DocEditor*(QWidget* window)> open;
    std::function<void(DocEditor* editor)> typeNew;
    std::function<QString()> stored;
    std::function<bool(DocEditor* editor)> showsTyped;
};

struct Document {
    const char* name;
    QString oldShape;
    QString newShape;
    QString savedSays; // what the window says once saved (empty: the editor leaves without a word)
    std::function<Opened(const test::SiteRef& site, int round)> storeOld;
};

// Types `text` over what a field holds, key by key as a person does (empty: erases it).
void typeOver(QWidget* field, const QString& text)
{
    field->setFocus(Qt::OtherFocusReason);
    QMetaObject::invokeMethod(field, "selectAll");
    if (text.isEmpty())
        test::pressKey(Qt::Key_Backspace);
    else
        test::typeText(text);
}

void PrintTo(const Document& document, std::ostream* out) { *out << document.name; }

QStringList joinedSorted(QStringList items)
{
    items.sort();
    return items;
}

QList<Document> documents()
{
    return {
        {"TbmLog", QStringLiteral("옛 작업 | 옛0,옛1,옛2 | 갑,을,병"), QStringLiteral("새 작업 | 새0,새1 | 정,무"),
         QStringLiteral("저장 완료"),
         [](const test::SiteRef& site, int round) {
             TbmForm form;
             form.log.siteId = site.id;
             form.log.siteName = site.name;
             form.log.tbmDate = QDate(2025, 3, 1 + round);
             form.log.workName = QStringLiteral("옛 작업");
             for (const QString& name : {QStringLiteral("갑"), QStringLiteral("을"), QStringLiteral("병")}) {
                 TbmPair pair;
                 pair.cause = QStringLiteral("옛%1").arg(form.pairs.size());
                 form.pairs.append(pair);
                 TbmAttendee attendee;
                 attendee.name = name;
                 form.attendees.append(attendee);
             }
             const QString id =
                 TbmService::save([](const std::function<QString()>& make) { return make(); }, form, false);
             TbmLog log;
             for (const TbmLog& listed : TbmService::listLogs(site.id))
                 if (listed.id == id)
                     log = listed;
             return Opened{
                 [site, log](QWidget* window) -> DocEditor* {
                     return new RaTbmWrite(
                         site, log, [] {}, window);
                 },
                 [](DocEditor* editor) {
                     auto* tbm = static_cast<RaTbmWrite*>(editor);
                     typeOver(tbm->field(QStringLiteral("work_name")), QStringLiteral("새 작업"));
                     typeOver(tbm->causeField(0), QStringLiteral("새0"));
                     typeOver(tbm->causeField(1), QStringLiteral("새1"));
                     typeOver(tbm->causeField(2), {});
                     typeOver(tbm->attendees()->nameField(0), QStringLiteral("정"));
                     typeOver(tbm->attendees()->nameField(1), QStringLiteral("무"));
                     typeOver(tbm->attendees()->nameField(2), {});
                 },
                 [site, id] {
                     QString workName;
                     for (const TbmLog& listed : TbmService::listLogs(site.id))
                         if (listed.id == id)
                             workName = listed.workName.value_or(QString());
                     const TbmChildren children = TbmService::children(id);
                     QStringList causes, names;
                     for (const TbmPair& pair : children.pairs)
                         causes << pair.cause.value_or(QString());
                     for (const TbmAttendee& attendee : children.attendees)
                         names << attendee.name.value_or(QString());
                     return QStringList{workName, causes.join(','), names.join(',')}.join(QStringLiteral(" | "));
                 },
                 [](DocEditor* editor) {
                     auto* tbm = static_cast<RaTbmWrite*>(editor);
                     return tbm->field(QStringLiteral("work_name"))->text() == QStringLiteral("새 작업")
                            && tbm->causeField(1)->toPlainText() == QStringLiteral("새1")
                            && tbm->attendees()->nameField(1)->text() == QStringLiteral("무");
                 }};
         }},
        // Two workers ticked in the editor are filed under the log at once, with its old
        // company; the save files them again with the new one, together with the log.
        {"EducationLog", QStringLiteral("옛 회사 | 옛 회사,옛 회사"), QStringLiteral("새 회사 | 새 회사,새 회사"),
         QString(),
         [](const test::SiteRef& site, int round) {
             EducationLog log;
             log.siteId = site.id;
             log.logDate = QDate(2025, 3, 1 + round);
             log.eduCategory = EduKind::all().first().code;
             log.companyName = QStringLiteral("옛 회사");
             const QString id = EducationLogService::create(log);
             QStringList workers;
             for (const QString& name : {QStringLiteral("갑"), QStringLiteral("을")}) {
                 WorkerProfile profile;
                 profile.siteId = site.id;
                 profile.workerName = name + QString::number(round);
                 workers << WorkerProfileService::create(profile);
             }
             return Opened{[id](QWidget* window) -> DocEditor* { return new EducationLogWriteScreen(id, window); },
                           [workers](DocEditor* editor) {
                               auto* screen = static_cast<EducationLogWriteScreen*>(editor);
                               EduAttendeeCard* card = screen->attendeeCard();
                               ASSERT_TRUE(test::waitUntil([&] { return !card->isBusy(); }));
                               for (const QString& worker : workers) {
                                   bool ticked = false;
                                   QObject::connect(
                                       card, &EduAttendeeCard::changed, card, [&] { ticked = true; },
                                       Qt::SingleShotConnection);
                                   card->toggle(worker, true);
                                   ASSERT_TRUE(test::waitUntil([&] { return ticked; }));
                               }
                               typeOver(screen->companyField(), QStringLiteral("새 회사"));
                               test::settle();
                               ASSERT_TRUE(test::waitUntil([&] { return !card->isBusy(); }));
                           },
                           [site, id] {
                               QStringList filed;
                               for (const WorkerProfile& profile : WorkerProfileService::candidatesForLog(site.id, id))
                                   if (profile.educationLogId == id)
                                       filed << profile.companyName.value_or(QString());
                               return EducationLogService::getById(id).companyName.value_or(QString())
                                      + QStringLiteral(" | ") + joinedSorted(filed).join(',');
                           },
                           [](DocEditor* editor) {
                               return static_cast<EducationLogWriteScreen*>(editor)->companyField()->text()
                                      == QStringLiteral("새 회사");
                           }};
         }},
        // A new statement: its first "저장" inserts it.
        {"SafetyHealthCostNew", QString(), QStringLiteral("500"), QString(),
         [](const test::SiteRef& site, int round) {
             const QString yearMonth = QStringLiteral("2024-%1").arg(round + 1, 2, 10, QLatin1Char('0'));
             return Opened{[](QWidget* window) -> DocEditor* {
                               return new SafetyHealthCostWriteScreen(std::nullopt, QStringLiteral("총괄분"), window);
                           },
                           [yearMonth](DocEditor* editor) {
                               auto* statement = static_cast<SafetyHealthCostWriteScreen*>(editor);
                               typeOver(statement->yearField(), yearMonth.mid(2, 2));
                               typeOver(statement->monthField(), yearMonth.mid(5, 2));
                               typeOver(statement->monthAmountField(0), QStringLiteral("500"));
                           },
                           [site, yearMonth] {
                               QStringList amounts;
                               for (const SafetyHealthCost& statement :
                                    SafetyHealthCostService::list(QStringList{site.id}))
                                   if (statement.yearMonth == yearMonth)
                                       amounts << QString::number(statement.monthAmount(1));
                               return amounts.join(',');
                           },
                           [](DocEditor* editor) {
                               return static_cast<SafetyHealthCostWriteScreen*>(editor)->monthAmountField(0)->text()
                                      == QStringLiteral("500");
                           }};
         }},
        // The statement's lines page: "저장" replaces every line.
        {"SafetyHealthCostLines", QStringLiteral("옛0,옛1,옛2"), QStringLiteral("새0,새1"),
         QStringLiteral("저장되었습니다"),
         [](const test::SiteRef& site, int round) {
             SafetyHealthCost statement = SafetyHealthCost::fromJson({{"id", ""}});
             statement.siteId = site.id;
             statement.yearMonth = QStringLiteral("2025-%1").arg(round + 1, 2, 10, QLatin1Char('0'));
             statement.round = QStringLiteral("총괄분");
             const QString id = SafetyHealthCostService::create(statement);
             QList<SafetyHealthCostItem> lines;
             for (int i = 0; i < 3; ++i) {
                 SafetyHealthCostItem line;
                 line.categoryNo = 1;
                 line.description = QStringLiteral("옛%1").arg(i);
                 lines << line;
             }
             SafetyHealthCostService::replaceItems(id, lines);
             return Opened{[id](QWidget* window) -> DocEditor* { return new SafetyHealthCostDetailScreen(id, window); },
                           [](DocEditor* editor) {
                               auto* page = static_cast<SafetyHealthCostDetailScreen*>(editor);
                               const QList<DetailLineRow*> rows = page->rowsOf(1);
                               ASSERT_EQ(rows.size(), 3);
                               typeOver(rows[0]->description, QStringLiteral("새0"));
                               typeOver(rows[1]->description, QStringLiteral("새1"));
                               rows[2]->bin->click();
                           },
                           [id] {
                               QStringList descriptions;
                               for (const SafetyHealthCostItem& line : SafetyHealthCostService::listItems(id))
                                   descriptions << line.description.value_or(QString());
                               return joinedSorted(descriptions).join(',');
                           },
                           [](DocEditor* editor) {
                               QStringList shown;
                               for (const CostDetailPage::Line& line : static_cast<CostDetailPage*>(editor)->lines())
                                   shown << line.description;
                               return shown == QStringList{QStringLiteral("새0"), QStringLiteral("새1")};
                           }};
         }},
    };
}

// The photo sheet: its title and two captions, typed and saved together.
QList<Document> photoSheet()
{
    return {
        {"PhotoSheet", QStringLiteral("옛 제목 | 옛0,옛1"), QStringLiteral("새 제목 | 새0,새1"),
         QStringLiteral("저장 완료"),
         [](const test::SiteRef& site, int round) {
             PhotoSheet sheet;
             sheet.siteId = site.id;
             sheet.siteName = site.name;
             sheet.title = QStringLiteral("옛 제목");
             sheet.sheetDate = QDate(2025, 3, 1 + round);
             sheet = PhotoSheetService::createSheet(sheet, newRowId());
             for (int i = 0; i < 2; ++i) {
                 const PhotoSheetItem item =
                     PhotoSheetService::upload(PhotoOwnerType::independent, sheet.id, QStringLiteral("p%1.png").arg(i),
                                               test::imageBytes(QSize(160, 120), i == 0 ? Qt::red : Qt::blue), i);
                 PhotoSheetService::updateCaption(item.id, QStringLiteral("옛%1").arg(i));
             }
             return Opened{
                 [site, sheet](QWidget* window) -> DocEditor* {
                     return new PhotoSheetWrite(
                         site, sheet, [] {}, window);
                 },
                 [](DocEditor* editor) {
                     auto* write = static_cast<PhotoSheetWrite*>(editor);
                     PhotoSheetPanel* panel = write->panel();
                     ASSERT_TRUE(panel);
                     ASSERT_TRUE(test::waitUntil([&] { return !panel->isLoading() && panel->items().size() == 2; }));
                     typeOver(write->titleField(), QStringLiteral("새 제목"));
                     typeOver(panel->tile(0)->captionField, QStringLiteral("새0"));
                     typeOver(panel->tile(1)->captionField, QStringLiteral("새1"));
                     write->titleField()->setFocus(Qt::OtherFocusReason);
                     test::settle();
                 },
                 [site, id = sheet.id] {
                     QString title;
                     for (const PhotoSheet& listed : PhotoSheetService::listSheets(site.id))
                         if (listed.id == id)
                             title = listed.title.value_or(QString());
                     QStringList captions;
                     for (const PhotoSheetItem& item : PhotoSheetService::list(PhotoOwnerType::independent, id))
                         captions << readCaptionForEditing(item.caption).text;
                     return title + QStringLiteral(" | ") + captions.join(',');
                 },
                 [](DocEditor* editor) {
                     auto* write = static_cast<PhotoSheetWrite*>(editor);
                     return write->titleField()->text() == QStringLiteral("새 제목")
                            && write->panel()->tile(1)->captionField->text() == QStringLiteral("새1");
                 }};
         }},
    };
}

constexpr Moment kMoments[] = {Moment::beforeTheServer, Moment::answerLost, Moment::midUpload,
                               Moment::serveKilledMidway, Moment::serveKilledWithSave};

// serve on a fresh folder with an administrator, the program's backend pointed at it through
// the relay and signed in, one site, and an active window for the editors.
struct ServedSaveCut : ::testing::TestWithParam<Document> {
    test::TempDir dir;
    Serve serve{QDir(dir.path()).filePath(QStringLiteral("project"))};
    SaveCutRelay relay;
    test::SiteRef site;
    QWidget window;

    void SetUp() override
    {
        EmbeddedProject::open(QDir(dir.path()).filePath(QStringLiteral("project")),
                              {embedded::PasswordCost::Minimal, {}})
            ->createFirstAdministrator(kEmail, QStringLiteral("관리자"), kPassword);
        ASSERT_TRUE(serve.start());
        relay.setServer(serve.port());
        Backend::initialize(std::make_shared<BackendClient>(relay.url(), serve.anonKey(), HttpClient::transport(),
                                                            QDir(dir.path()).filePath(QStringLiteral("session.json"))));
        AuthService::signIn(kEmail, kPassword);
        site = test::saveSite(QStringLiteral("한빛 신축공사"));
        window.resize(1440, 900);
        test::showActive(&window);
    }
    void TearDown() override
    {
        relay.disarm();
        waitForBackgroundWork();
        AuthService::setCurrentProfileForTesting(std::nullopt);
        Backend::initialize(nullptr);
    }

    // The stored document's editor, shown at the window's size with the new values typed;
    // null when it did not open (a failure says why).
    QPointer<DocEditor> openTyped(const Opened& opened)
    {
        QPointer<DocEditor> editor = opened.open(&window);
        editor->resize(window.size());
        editor->show();
        if (!test::waitUntil([&] { return !editor->isPreparing(); })) {
            ADD_FAILURE() << "the editor did not open";
            return nullptr;
        }
        test::settle();
        opened.typeNew(editor);
        return ::testing::Test::HasFatalFailure() ? nullptr : editor;
    }

    QString toastText()
    {
        Toast* toast = Toast::current(&window);
        return toast ? toast->text() : QString();
    }
};

TEST_P(ServedSaveCut, StoresTheOldOrTheNewWholeAndTheWindowSaysSoUntilSavedAgain)
{
    const Document& document = GetParam();
    const QString failure = QStringLiteral("저장 실패: ") + networkFailureText(NetworkFailure::unreachable);
    QStringList table;
    int round = 0;
    for (const Moment moment : kMoments) {
        SCOPED_TRACE(nameOf(moment));
        const Opened opened = document.storeOld(site, round++);
        QPointer<DocEditor> editor = openTyped(opened);
        if (!editor)
            return;
        ASSERT_EQ(opened.stored().toStdString(), document.oldShape.toStdString()) << "as typed, before the save";
        if (Toast* old = Toast::current(&window))
            old->dismiss();

        relay.arm(moment, serve.pid());
        editor->saveButton()->click();
        ASSERT_TRUE(
            test::waitUntil([&] { return !editor->isSaving() && (!toastText().isEmpty() || editor->hasLeft()); }));
        const int staleBefore = relay.staleRequests();
        // A save puts rows by id: sent once more, on a new connection, which meets the cut too
        // while it lasts (a killed serve refuses that connection before any request).
        EXPECT_EQ(relay.cuts(), killsServe(moment) ? 1 : 2) << "sent again once, never more";
        const int sent = relay.cuts();
        if (killsServe(moment)) {
            ASSERT_TRUE(serve.waitKilled());
            ASSERT_TRUE(serve.start()) << "serve starts again on the folder it was killed over";
            relay.setServer(serve.port());
        }
        relay.disarm();

        // The window: the reason in Korean, on a bar that stays until closed, in the editor as typed.
        const QString said = toastText();
        EXPECT_EQ(said.toStdString(), failure.toStdString());
        EXPECT_TRUE(Toast::current(&window)->findChild<QPushButton*>(QStringLiteral("toastClose")))
            << "a failed save says so until the person acts";
        EXPECT_FALSE(editor->hasLeft());
        EXPECT_TRUE(editor->hasUnsavedChanges());
        EXPECT_TRUE(opened.showsTyped(editor)) << "the typed form is kept";
        test::settle();
        EXPECT_EQ(toastText().toStdString(), failure.toStdString()) << "no other word replaces the failure";

        // The store: the old document or the new, whole.
        const QString stored = opened.stored();
        EXPECT_TRUE(stored == document.oldShape || stored == document.newShape) << "a mix: " << stored.toStdString();
        if (moment == Moment::answerLost)
            EXPECT_EQ(stored.toStdString(), document.newShape.toStdString()) << "applied before its answer was lost";
        else if (moment != Moment::serveKilledWithSave)
            EXPECT_EQ(stored.toStdString(), document.oldShape.toStdString()) << "never reached the server whole";
        // "저장" again, the first after the connection returns: the new document, once.
        editor->saveButton()->click();
        ASSERT_TRUE(test::waitUntil([&] {
            return !editor || (!editor->isSaving() && (editor->hasLeft() || toastText() != failure));
        })) << toastText().toStdString();
        const QString savedSaid = toastText().isEmpty() ? QStringLiteral("(the editor closed)") : toastText();
        if (document.savedSays.isEmpty())
            EXPECT_TRUE(editor->hasLeft());
        else
            EXPECT_EQ(toastText().toStdString(), document.savedSays.toStdString());
        const QString storedAfter = opened.stored();
        EXPECT_EQ(storedAfter.toStdString(), document.newShape.toStdString())
            << "stored again after the retry, no child twice";
        EXPECT_EQ(relay.staleRequests(), staleBefore) << "a request on a connection from before the cut";
        table << QStringLiteral("| %1 | %2 | %3 | %4 | \"%5\" | %6 | \"%7\" |")
                     .arg(QString::fromLatin1(document.name), QString::fromLatin1(nameOf(moment)))
                     .arg(sent)
                     .arg(stored == document.newShape   ? QStringLiteral("new whole")
                          : stored == document.oldShape ? QStringLiteral("old whole")
                                                        : QStringLiteral("a mix: ") + stored,
                          said, storedAfter == document.newShape ? QStringLiteral("new once") : storedAfter, savedSaid);
        test::settle();
        waitForBackgroundWork(); // the archive of this save ends before the next cut
        delete editor.data();    // the page goes, as when the program routes away from it
        test::settle();
        EXPECT_NE(toastText().toStdString(), failure.toStdString()) << "a failure shown over the saved document";
    }
    EXPECT_FALSE(relay.sawUnreadableRequest()) << "a request the relay could not tell apart";
    for (const QString& row : table)
        std::printf("%s\n", row.toUtf8().constData());
}

// The connection died while the editor stood open, a cut the program never met: the first
// "저장" after it meets the dead connection and is stored at that press.
TEST_P(ServedSaveCut, TheFirstSaveAfterACutWhileTheEditorStoodOpenIsStoredAtThatPress)
{
    const Document& document = GetParam();
    const Opened opened = document.storeOld(site, 0);
    QPointer<DocEditor> editor = openTyped(opened);
    if (!editor)
        return;
    if (Toast* old = Toast::current(&window))
        old->dismiss();

    relay.forgetConnections();
    editor->saveButton()->click();
    ASSERT_TRUE(test::waitUntil([&] { return !editor->isSaving() && (!toastText().isEmpty() || editor->hasLeft()); }));
    EXPECT_GE(relay.staleRequests(), 1) << "the cut was met";
    if (document.savedSays.isEmpty())
        EXPECT_TRUE(editor->hasLeft()) << toastText().toStdString();
    else
        EXPECT_EQ(toastText().toStdString(), document.savedSays.toStdString());
    EXPECT_EQ(opened.stored().toStdString(), document.newShape.toStdString());
    test::settle();
    waitForBackgroundWork();
    delete editor.data();
}

INSTANTIATE_TEST_SUITE_P(Documents, ServedSaveCut, ::testing::ValuesIn(documents() + photoSheet()),
                         [](const ::testing::TestParamInfo<Document>& info) { return info.param.name; });

} // namespace
} // namespace veltaro
