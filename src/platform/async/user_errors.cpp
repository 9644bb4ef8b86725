/*
 * Turns failures into the short Korean sentences a person reads. userErrorText rethrows the stored
 * exception, sorts it by type and passes the backend's errors to a mapper that looks at code,
 * status and message. File errors start from an errno instead: fileFailureText picks the sentence,
 * throwFileFailure logs the detail and throws the sentence, and userErrorText later hands that
 * text on as it is. The mappers return at the first match, so the order of their checks is part of
 * the result.
 */
#include "platform/async/user_errors.h"

#include "platform/backend/backend_errors.h"

#include <QDebug>
#include <QFileDevice>

#include <algorithm>
#include <cerrno>
#include <stdexcept>

namespace veltaro {

namespace {
// What a person reads after a refused request: Korean, from the code or status; the
// backend's own text only when it is Korean already.
bool isKorean(const QString& text)
{
    // One precomposed Hangul syllable is enough, so a mixed text such as "HTTP 오류" counts as
    // Korean. An empty text does not, which sends callers on to the code or status.
    return std::any_of(text.begin(), text.end(),
                       [](QChar c) { return c.unicode() >= 0xAC00 && c.unicode() <= 0xD7A3; });
}

const QString kBusy = QStringLiteral("다른 작업이 데이터베이스를 쓰고 있습니다. 잠시 후 다시 시도해주세요");
const QString kDenied = QStringLiteral("권한이 없습니다");
// The database's disk_full (53100) and HTTP 507, named as a full disk is named for files.
const QString kFull = QStringLiteral("저장 공간이 부족합니다");

// Known codes are tested before the message, so a 23505 gets the fixed sentence even if the
// server's own text is Korean.
QString userMessage(const PostgrestError& e)
{
    // A single-row request matched no row or several, and only the details tell which. The space
    // in " 0 rows" keeps "10 rows" from reading as none.
    if (e.code() == QLatin1String("PGRST116"))
        return e.details().contains(QLatin1String(" 0 rows")) || e.details().isEmpty()
                   ? QStringLiteral("해당 자료를 찾을 수 없습니다")
                   : QStringLiteral("같은 조건의 자료가 여러 개 있습니다");
    if (e.code() == QLatin1String("53100") || e.httpStatus() == 507)
        return kFull;
    if (e.code() == QLatin1String("23505"))
        return QStringLiteral("이미 같은 자료가 있습니다");
    if (e.code() == QLatin1String("23503"))
        return QStringLiteral("연결된 자료가 없거나 다른 자료가 아직 쓰고 있습니다");
    if (e.code() == QLatin1String("23502"))
        return QStringLiteral("필수 항목이 비어 있습니다");
    if (e.code() == QLatin1String("23514"))
        return QStringLiteral("입력값이 허용 범위를 벗어났습니다");
    // program_limit_exceeded: more rows or writes in one request than the server takes.
    if (e.code() == QLatin1String("54000"))
        return QStringLiteral("한 번에 저장할 수 있는 양을 넘었습니다. 나누어 저장해주세요");
    // The whole SQLSTATE class 22 (data exceptions) is matched by prefix, for example 22P02 for
    // text that does not parse as the column's type.
    if (e.code().startsWith(QLatin1String("22")))
        return QStringLiteral("입력 형식이 올바르지 않습니다");
    if (e.code() == QLatin1String("42501") || e.code().startsWith(QLatin1String("PGRST3")) || e.httpStatus() == 401
        || e.httpStatus() == 403)
        return kDenied;
    if (e.httpStatus() == 503 || e.code() == QLatin1String("55P03"))
        return kBusy;
    if (isKorean(e.message()))
        return e.message();
    // Status 0 shares the server sentence but gets no suffix, while 502 adds " (HTTP 502)".
    if (e.httpStatus() >= 500 || e.httpStatus() == 0)
        return QStringLiteral("서버 오류로 요청을 처리하지 못했습니다")
               + (e.httpStatus() ? QStringLiteral(" (HTTP %1)").arg(e.httpStatus()) : QString());
    return QStringLiteral("요청을 처리하지 못했습니다")
           + (e.code().isEmpty() ? QString() : QStringLiteral(" (%1)").arg(e.code()));
}

QString userMessage(const StorageError& e)
{
    // Unlike the database mapper, a Korean message wins here over every status.
    if (isKorean(e.message()))
        return e.message();
    switch (e.httpStatus()) {
    case 400: return QStringLiteral("파일 이름이나 내용이 올바르지 않습니다");
    case 401:
    case 403: return kDenied;
    case 404: return QStringLiteral("파일을 찾을 수 없습니다");
    case 409: return QStringLiteral("같은 이름의 파일이 이미 있습니다");
    case 413: return QStringLiteral("파일이 너무 큽니다");
    case 415: return QStringLiteral("저장할 수 없는 종류의 파일입니다");
    case 507: return kFull;
    case 503: return kBusy;
    default:
        return QStringLiteral("파일 저장소 오류")
               + (e.httpStatus() ? QStringLiteral(" (HTTP %1)").arg(e.httpStatus()) : QString());
    }
}

// `whatFailed` is the last resort: a 404 with an English message returns it, while a 500 or 403
// gets the common sentence.
QString httpStatusText(const QString& message, int status, const QString& whatFailed)
{
    if (isKorean(message))
        return message;
    if (status >= 500 || status == 0)
        return QStringLiteral("서버 오류로 요청을 처리하지 못했습니다");
    if (status == 401 || status == 403)
        return kDenied;
    return whatFailed;
}
} // namespace

// `writing` changes the meaning of some numbers: ENOENT on a write points to a missing folder, on
// a read to the file itself.
QString fileFailureText(int errorNumber, bool writing)
{
    switch (errorNumber) {
    case EACCES:
    case EPERM:
    case EROFS:
        return writing ? QStringLiteral("이 위치에 파일을 쓸 권한이 없습니다")
                       : QStringLiteral("파일을 읽을 권한이 없습니다");
    // A used-up quota reads as a full disk. The guard is needed because not every platform defines
    // EDQUOT.
    case ENOSPC:
#ifdef EDQUOT
    case EDQUOT:
#endif
        return kFull;
    case ENAMETOOLONG: return QStringLiteral("파일 이름이나 경로가 너무 깁니다");
    case ENOENT:
    case ENOTDIR:
        return writing ? QStringLiteral("저장할 폴더를 찾을 수 없습니다") : QStringLiteral("파일을 찾을 수 없습니다");
    case EISDIR: return QStringLiteral("같은 이름의 폴더가 있습니다");
    case EBUSY:
#ifdef ETXTBSY
    case ETXTBSY:
#endif
        return QStringLiteral("다른 프로그램이 파일을 쓰고 있습니다");
    default: break;
    }
    return writing ? QStringLiteral("파일을 저장하지 못했습니다") : QStringLiteral("파일을 읽지 못했습니다");
}

void throwFileFailure(const QFileDevice& file, int errorNumber, bool writing)
{
    // The number comes in as an argument because errno itself may be overwritten by the string
    // building and logging done here.
    const QString text = fileFailureText(errorNumber, writing);
    qWarning().noquote() << QStringLiteral("파일 %1 실패: %2 (%3)")
                                .arg(writing ? QStringLiteral("쓰기") : QStringLiteral("읽기"), file.fileName(),
                                     file.errorString());
    throw std::runtime_error(text.toStdString());
}

bool isRefusedForRights(const std::exception_ptr& error)
{
    // A null error throws nothing and falls through to false, as does any exception of another
    // type.
    try {
        if (error)
            std::rethrow_exception(error);
    } catch (const PostgrestError& e) {
        // The code is enough whatever the status, so a 42501 sent with 401 still counts as a
        // refusal.
        return e.code() == QLatin1String("42501") || e.httpStatus() == 403;
    } catch (const StorageError& e) {
        // Some storage servers answer a row rule's refusal with 400 and the rule in the text.
        return e.httpStatus() == 403
               || (e.errorCode() == QLatin1String("Unauthorized")
                   && e.message().contains(QLatin1String("row-level security")));
    } catch (...) {
    }
    return false;
}

QString userErrorText(const std::exception_ptr& error)
{
    static const QString prefix = QStringLiteral("Exception: ");
    QString text;
    try {
        // A null error leaves the text empty.
        if (error)
            std::rethrow_exception(error);
    } catch (const PostgrestError& e) {
        text = userMessage(e); // never the backend's English
    } catch (const StorageError& e) {
        text = userMessage(e);
    } catch (const AuthError& e) {
        // A missing status becomes 0 and would read as a server failure, but Korean messages are
        // returned first. AuthClient's own errors without a status, such as the one asking for a
        // login, therefore arrive unchanged.
        text = httpStatusText(e.message(), e.statusCode().value_or(QString()).toInt(),
                              QStringLiteral("인증 요청을 처리하지 못했습니다"));
    } catch (const FunctionsError& e) {
        text = httpStatusText(e.message(), e.httpStatus(), QStringLiteral("서버 함수 호출에 실패했습니다"));
    } catch (const std::exception& e) {
        // Must stay below the specific handlers, since it would catch any error derived from
        // std::exception before them. UTF-8 matches the toStdString in throwFileFailure.
        text = QString::fromUtf8(e.what());
    } catch (...) {
        text = QStringLiteral("알 수 없는 오류");
    }
    if (text.startsWith(prefix))
        text = text.mid(prefix.size());
    return text;
}

} // namespace veltaro
