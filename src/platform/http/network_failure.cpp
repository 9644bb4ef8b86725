/*
 * Maps each failure kind to one fixed Korean sentence; `other` leaves the switch and takes the
 * general sentence at the end, as would a value outside the enum, so the text is never empty.
 */
#include "platform/http/network_failure.h"

namespace veltaro {

QString networkFailureText(NetworkFailure failure)
{
    switch (failure) {
    case NetworkFailure::unreachable:
        return QStringLiteral("서버에 연결할 수 없습니다. 인터넷 연결과 서버 상태를 확인하세요");
    case NetworkFailure::timedOut: return QStringLiteral("서버 응답 시간이 초과되었습니다. 잠시 후 다시 시도하세요");
    case NetworkFailure::insecure: return QStringLiteral("서버와 안전하게 연결하지 못했습니다");
    case NetworkFailure::tooLarge: return QStringLiteral("서버 응답이 너무 큽니다");
    case NetworkFailure::badAddress: return QStringLiteral("허용되지 않는 주소입니다");
    case NetworkFailure::other: break;
    }
    return QStringLiteral("서버와 통신하지 못했습니다");
}

} // namespace veltaro
