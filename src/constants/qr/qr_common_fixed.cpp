/*
 * Defines the checklist templates and, built from them, the fixed list of common QR forms. The
 * list holds the templates first, in their own order, and then the three registers. The register
 * keys are constants shared by the list and by isQrRegisterKey(), so both agree on what a register
 * is.
 */
#include "constants/qr/qr_common_fixed.h"

namespace veltaro {

namespace {
// These must stay above kQrCommonFixed: constants in one file are built from top to bottom, and
// the list copies them at program start.
const QString hazardRegister = QStringLiteral("hazard_register");
const QString improvementRegister = QStringLiteral("improvement_register");
const QString suggestion = QStringLiteral("suggestion");

QList<QrCommonFixed> buildCommonFixed()
{
    QList<QrCommonFixed> entries;
    // A new template joins the QR list by itself; with 19 templates the list has 19 + 3 = 22
    // entries.
    for (const ChecklistTemplate& t : checklistTemplates())
        entries.append({t.key, t.title});
    entries.append({hazardRegister, QStringLiteral("위험요인 등록")});
    entries.append({improvementRegister, QStringLiteral("개선대책 등록")});
    entries.append({suggestion, QStringLiteral("건의함")});
    return entries;
}
} // namespace

// The table sits inside the function so that it is built on the first call, which makes it ready
// for buildCommonFixed() at start-up. The heat illness sheet is the only one answered with yes or
// no and the only one in the self category.
const QList<ChecklistTemplate>& checklistTemplates()
{
    using C = ChecklistCategory;
    constexpr auto proper = ChecklistCheckType::properAdequate;
    static const QList<ChecklistTemplate> templates{
        {QStringLiteral("excavator"), QStringLiteral("굴착기 점검표"), C::equipment, proper},
        {QStringLiteral("aerial_platform"), QStringLiteral("고소작업대 점검표"), C::equipment, proper},
        {QStringLiteral("truck"), QStringLiteral("트럭 점검표"), C::equipment, proper},
        {QStringLiteral("mobile_crane"), QStringLiteral("이동식 크레인 점검표"), C::equipment, proper},
        {QStringLiteral("tower_crane"), QStringLiteral("타워 크레인 점검표"), C::equipment, proper},
        {QStringLiteral("pile_driver"), QStringLiteral("항타·항발기 점검표"), C::equipment, proper},
        {QStringLiteral("drilling_rig"), QStringLiteral("천공기 점검표"), C::equipment, proper},
        {QStringLiteral("edge_opening"), QStringLiteral("단부 및 개구부 점검표"), C::work, proper},
        {QStringLiteral("steel_frame"), QStringLiteral("철골 점검표"), C::work, proper},
        {QStringLiteral("roof"), QStringLiteral("지붕 점검표"), C::work, proper},
        {QStringLiteral("scaffold"), QStringLiteral("비계 및 작업발판 점검표"), C::work, proper},
        {QStringLiteral("ladder"), QStringLiteral("사다리 점검표"), C::work, proper},
        {QStringLiteral("formwork"), QStringLiteral("거푸집·동바리 점검표"), C::work, proper},
        {QStringLiteral("mobile_scaffold"), QStringLiteral("이동식 비계 점검표"), C::work, proper},
        {QStringLiteral("excavation_slope"), QStringLiteral("굴착사면 및 암반 점검표"), C::work, proper},
        {QStringLiteral("earth_retaining"), QStringLiteral("흙막이 지보공 점검표"), C::work, proper},
        {QStringLiteral("welding"), QStringLiteral("가스·전기용접장치 점검표"), C::work, proper},
        {QStringLiteral("confined_space"), QStringLiteral("밀폐공간 등 점검표"), C::work, proper},
        {QStringLiteral("heat_illness"), QStringLiteral("온열질환 자가 점검표"), C::self, ChecklistCheckType::yesNo},
    };
    return templates;
}

// Built before main() runs, so initialisers in other files can't count on it being filled.
const QList<QrCommonFixed> kQrCommonFixed = buildCommonFixed();

// True for the three register keys only; a template key such as "excavator", an unknown key or an
// empty one gives false. A new register has to be added here as well as in buildCommonFixed().
bool isQrRegisterKey(const QString& formKey)
{
    return formKey == hazardRegister || formKey == improvementRegister || formKey == suggestion;
}

} // namespace veltaro
