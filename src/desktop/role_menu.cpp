/*
 * Holds the fixed menu tables, one per role, and hands out the one for the role asked. Both are
 * built on the first call and stay for the life of the program, so callers may keep the reference.
 */
#include "desktop/role_menu.h"

namespace veltaro {

// The order of the entries is the order of the menu. The same route may carry another label for
// the other role: "/desktop/users" reads "ID/PW 생성" for the developer and "근로자 계정" for the site
// manager, so a changed route must be changed in both tables.
const QList<DesktopMenuItem>& desktopRoleMenu(DesktopRole role)
{
    static const QList<DesktopMenuItem> developer{
        {QStringLiteral("홈"), QStringLiteral("home"), QStringLiteral("/desktop")},
        {QStringLiteral("ID/PW 생성"), QStringLiteral("person_add"), QStringLiteral("/desktop/users")},
        {QStringLiteral("현장 관리"), QStringLiteral("apartment"), QStringLiteral("/desktop/sites")},
        {QStringLiteral("서류 작성"), QStringLiteral("edit_document"), QStringLiteral("/desktop/forms")},
        {QStringLiteral("QR코드"), QStringLiteral("qr_code"), QStringLiteral("/desktop/qr")},
        {QStringLiteral("QR저장"), QStringLiteral("inventory"), QStringLiteral("/desktop/qr-store")},
        {QStringLiteral("공지"), QStringLiteral("campaign"), QStringLiteral("/desktop/notices")},
        {QStringLiteral("자료실"), QStringLiteral("folder"), QStringLiteral("/desktop/files")},
        {QStringLiteral("서류 조회"), QStringLiteral("folder_copy"), QStringLiteral("/desktop/doc-archive")},
        {QStringLiteral("시스템 모니터링"), QStringLiteral("analytics"), QStringLiteral("/desktop/monitoring")},
    };
    // Leaves out the sites and monitoring pages and has the approval settings, which the
    // developer's table lacks.
    static const QList<DesktopMenuItem> siteManager{
        {QStringLiteral("홈"), QStringLiteral("home"), QStringLiteral("/desktop")},
        {QStringLiteral("서류 작성"), QStringLiteral("edit_document"), QStringLiteral("/desktop/forms")},
        {QStringLiteral("근로자 계정"), QStringLiteral("badge"), QStringLiteral("/desktop/users")},
        {QStringLiteral("QR코드"), QStringLiteral("qr_code"), QStringLiteral("/desktop/qr")},
        {QStringLiteral("QR저장"), QStringLiteral("inventory"), QStringLiteral("/desktop/qr-store")},
        {QStringLiteral("결재·서명 설정"), QStringLiteral("approval"), QStringLiteral("/desktop/approval-settings")},
        {QStringLiteral("공지"), QStringLiteral("campaign"), QStringLiteral("/desktop/notices")},
        {QStringLiteral("자료실"), QStringLiteral("folder"), QStringLiteral("/desktop/files")},
        {QStringLiteral("서류 조회"), QStringLiteral("folder_copy"), QStringLiteral("/desktop/doc-archive")},
    };
    // Any role other than developer gets the site manager's menu, so a new role would need its own
    // branch here.
    return role == DesktopRole::developer ? developer : siteManager;
}

} // namespace veltaro
