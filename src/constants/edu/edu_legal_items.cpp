/*
 * Holds the statutory texts of the general education kinds and answers lookups of their basis,
 * content lines and hours. The line lists at the top are built once and copied into the entries of
 * legalItems(), which is the one table the lookups read. Lookups by kind go through EduKind first,
 * so older codes work; the ones for msds and the common part of special education name their entry
 * directly. An entry that isn't found comes back as an empty string or list.
 */
#include "constants/edu/edu_kind.h"
#include "constants/edu/edu_legal_content.h"

namespace veltaro {

namespace {
// Shared by hire and change.
const QStringList& hireLines()
{
    // These lines reach three places: the hire and change entries, and through the hire entry
    // specialCommon(). A change for one of them changes all three. Wording that recurs in the
    // other lists is a separate copy there and has to be edited by itself.
    static const QStringList lines{
        QStringLiteral("산업안전 및 산업재해 예방에 관한 사항(화재·폭발 사고 발생 시 대피에 관한 사항을 포함한다)"),
        QStringLiteral("산업보건 및 건강장해 예방에 관한 사항"),
        QStringLiteral("위험성 평가에 관한 사항"),
        QStringLiteral("산업안전보건법령 및 산업재해보상보험 제도에 관한 사항"),
        QStringLiteral("직무스트레스 예방 및 관리에 관한 사항"),
        QStringLiteral("직장 내 괴롭힘, 고객의 폭언 등으로 인한 건강장해 예방 및 관리에 관한 사항"),
        QStringLiteral("기계·기구의 위험성과 작업의 순서 및 동선에 관한 사항"),
        QStringLiteral("작업 개시 전 점검에 관한 사항"),
        QStringLiteral("정리정돈 및 청소에 관한 사항"),
        QStringLiteral("사고 발생 시 긴급조치에 관한 사항"),
        QStringLiteral("물질안전보건자료에 관한 사항"),
    };
    return lines;
}

// Shared by supervisor and regular_manager.
const QStringList& supervisorLines()
{
    // Unlike the hire list, the second line also covers emergency care for illness from heat waves
    // and cold spells. The worker list below has the same long form, so keep the two in step.
    static const QStringList lines{
        QStringLiteral("산업안전 및 산업재해 예방에 관한 사항(화재·폭발 사고 발생 시 대피에 관한 사항을 포함한다)"),
        QStringLiteral(
            "산업보건 및 건강장해 예방에 관한 사항(폭염·한파작업으로 인한 건강장해 발생 시 응급조치에 관한 사항을 포함한다)"),
        QStringLiteral("위험성평가에 관한 사항"),
        QStringLiteral("유해·위험 작업환경 관리에 관한 사항"),
        QStringLiteral("산업안전보건법령 및 산업재해보상보험 제도에 관한 사항"),
        QStringLiteral("직무스트레스 예방 및 관리에 관한 사항"),
        QStringLiteral("직장 내 괴롭힘, 고객의 폭언 등으로 인한 건강장해 예방 및 관리에 관한 사항"),
        QStringLiteral("작업공정의 유해·위험과 재해 예방대책에 관한 사항"),
        QStringLiteral("사업장 내 안전보건관리체제 및 안전·보건조치 현황에 관한 사항"),
        QStringLiteral("표준안전 작업방법 결정 및 지도·감독 요령에 관한 사항"),
        QStringLiteral("현장근로자와의 의사소통능력 및 강의능력 등 안전보건교육 능력 배양에 관한 사항"),
        QStringLiteral("비상시 또는 재해 발생 시 긴급조치에 관한 사항"),
        QStringLiteral("그 밖의 관리감독자의 직무에 관한 사항"),
    };
    return lines;
}

// Used by regular_worker alone; regular_manager takes the supervisor's lines although both are
// regular education.
const QStringList& regularWorkerLines()
{
    static const QStringList lines{
        QStringLiteral("산업안전 및 산업재해 예방에 관한 사항(화재·폭발 사고 발생 시 대피에 관한 사항을 포함한다)"),
        QStringLiteral(
            "산업보건 및 건강장해 예방에 관한 사항(폭염·한파작업으로 인한 건강장해 발생 시 응급조치에 관한 사항을 포함한다)"),
        QStringLiteral("위험성 평가에 관한 사항"),
        QStringLiteral("건강증진 및 질병 예방에 관한 사항"),
        QStringLiteral("유해·위험 작업환경 관리에 관한 사항"),
        QStringLiteral("산업안전보건법령 및 산업재해보상보험 제도에 관한 사항"),
        QStringLiteral("직무스트레스 예방 및 관리에 관한 사항"),
        QStringLiteral("직장 내 괴롭힘, 고객의 폭언 등으로 인한 건강장해 예방 및 관리에 관한 사항"),
    };
    return lines;
}

// What workers are told about a chemical. The list belongs to the "msds" entry, which is reached
// through the msds methods and not through a kind code.
const QStringList& msdsLines()
{
    static const QStringList lines{
        QStringLiteral("대상화학물질의 명칭(또는 제품명)"),
        QStringLiteral("물리적 위험성 및 건강 유해성"),
        QStringLiteral("취급상의 주의사항"),
        QStringLiteral("적절한 보호구"),
        QStringLiteral("응급조치 요령 및 사고시 대처방법"),
        QStringLiteral("물질안전보건자료 및 경고표지를 이해하는 방법"),
    };
    return lines;
}

// The hire lines without the one on risk assessment, plus four more: health promotion, work
// environment, traffic safety and protective gear. That makes 11 - 1 + 4 = 14 lines. It is a full
// copy, so an edit to hireLines() doesn't arrive here.
const QStringList& stwLines()
{
    static const QStringList lines{
        QStringLiteral("산업안전 및 산업재해 예방에 관한 사항(화재·폭발 사고 발생 시 대피에 관한 사항을 포함한다)"),
        QStringLiteral("산업보건 및 건강장해 예방에 관한 사항"),
        QStringLiteral("건강증진 및 질병 예방에 관한 사항"),
        QStringLiteral("유해·위험 작업환경 관리에 관한 사항"),
        QStringLiteral("산업안전보건법령 및 산업재해보상보험 제도에 관한 사항"),
        QStringLiteral("직무스트레스 예방 및 관리에 관한 사항"),
        QStringLiteral("직장 내 괴롭힘, 고객의 폭언 등으로 인한 건강장해 예방 및 관리에 관한 사항"),
        QStringLiteral("기계·기구의 위험성과 작업의 순서 및 동선에 관한 사항"),
        QStringLiteral("작업 개시 전 점검에 관한 사항"),
        QStringLiteral("정리정돈 및 청소에 관한 사항"),
        QStringLiteral("사고 발생 시 긴급조치에 관한 사항"),
        QStringLiteral("물질안전보건자료에 관한 사항"),
        QStringLiteral("교통안전 및 운전안전에 관한 사항"),
        QStringLiteral("보호구 착용에 관한 사항"),
    };
    return lines;
}

// Hire and change rest on the same legal basis, so the text is kept once. legalItems() copies it
// on its first call, which therefore has to come after this file's constants are built, not from
// the start-up initialiser of another file.
const QString kHireBasis =
    QStringLiteral("산업안전보건법 제29조제2항, 같은 법 시행규칙 제26조 관련 [별표 5] 제1호다목");
} // namespace

// The hours are text for display. The minutes that can be compared stand in EduLegalTime, for
// example 480 for the 8 hours of hire, so a change in the law has to be made in both places. There
// is no entry for "special", and the entries are found by code, so their order doesn't affect the
// lookups.
const QList<EduLegalItem>& EduContentStd1::legalItems()
{
    static const QList<EduLegalItem> items{
        {QStringLiteral("hire"), QStringLiteral("채용 시 안전보건교육"), kHireBasis, hireLines(),
         QStringLiteral("법정 교육시간 : 8시간 이상 (근로계약기간 1주일 초과 1개월 이하 기간제근로자 4시간 이상, "
                        "일용근로자 및 근로계약기간 1주일 이하 기간제근로자 1시간 이상)")},
        {QStringLiteral("change"), QStringLiteral("작업내용 변경 시 안전보건교육"), kHireBasis, hireLines(),
         QStringLiteral("법정 교육시간 : 2시간 이상 (일용근로자 및 근로계약기간 1주일 이하 기간제근로자 1시간 이상)")},
        {QStringLiteral("supervisor"), QStringLiteral("관리감독자 교육"),
         QStringLiteral("산업안전보건법 제29조, 같은 법 시행규칙 제26조 관련 [별표 5] 제1의2호"), supervisorLines(),
         QStringLiteral(
             "법정 교육시간(관리감독자) : 정기교육 연간 16시간 이상 / 채용 시 교육 8시간 / 작업내용 변경 시 교육 "
             "2시간 / 특별교육 16시간 이상(최초 작업 종사 전 4시간 이상 실시하고, 12시간은 3개월 이내에서 분할 "
             "실시 가능. 단기간 작업 또는 간헐적 작업인 경우에는 2시간 이상)")},
        {QStringLiteral("regular_worker"), QStringLiteral("정기안전보건교육 (근로자)"),
         QStringLiteral("산업안전보건법 제29조제1항, 같은 법 시행규칙 제26조 관련 [별표 5] 제1호가목"),
         regularWorkerLines(),
         QStringLiteral(
             "법정 교육시간 : 매반기 12시간 이상 (사무직 종사 근로자 및 판매업무에 직접 종사하는 근로자는 매반기 "
             "6시간 이상)")},
        {QStringLiteral("regular_manager"), QStringLiteral("정기안전보건교육 (관리자)"),
         QStringLiteral("산업안전보건법 제29조제1항, 같은 법 시행규칙 제26조 관련 [별표 5] 제1의2호가목"),
         supervisorLines(), QStringLiteral("법정 교육시간 : 연간 16시간 이상 (관리감독자의 지위에 있는 사람)")},
        {QStringLiteral("msds"), QStringLiteral("물질안전보건자료(MSDS) 교육"),
         QStringLiteral("산업안전보건법 제114조제3항, 같은 법 시행규칙 제169조 관련"), msdsLines(),
         QStringLiteral(
             "물질안전보건자료 대상물질을 취급하는 작업공정에 근로자를 배치하기 전 실시하고, 교육 시간 및 내용 등을 "
             "기록하여 보존")},
        {QStringLiteral("stw"), QStringLiteral("특수형태근로종사자 안전보건교육 (최초 노무 제공 시)"),
         QStringLiteral("산업안전보건법 제77조제2항, 같은 법 시행규칙 제95조 관련 [별표 5]"), stwLines(),
         QStringLiteral(
             "법정 교육시간 : 최초 노무 제공 시 2시간 이상 (단기간 작업 또는 간헐적 작업에 노무를 제공하는 경우 "
             "1시간 이상, 특별교육을 실시한 경우는 면제)  ※ 위 내용 중 특수형태근로종사자의 직무에 적합한 내용을 "
             "교육해야 함")},
    };
    return items;
}

// Compares codes exactly and knows no older ones: "cb_general" finds nothing here, while
// kindItem() turns it into "hire" first. It is also the only way to "msds", which EduKind doesn't
// list. The pointer leads into the static table, so callers must not free it.
const EduLegalItem* EduContentStd1::general(const QString& code)
{
    for (const EduLegalItem& item : legalItems())
        if (item.code == code)
            return &item;
    return nullptr;
}

// Goes from a stored code to its kind, then from the kind's legalCode to the entry: "regular"
// becomes regular_worker and finds the entry of that code. "msds" stops at the first step, because
// it is no kind.
const EduLegalItem* EduContentStd1::kindItem(const std::optional<QString>& kindCode)
{
    const EduKind* kind = EduKind::byCode(kindCode);
    // Special education is turned away by name, so it would stay empty here even if the table
    // gained an entry for it.
    if (!kind || kind->code == EduKind::specialCode)
        return nullptr;
    return general(kind->legalCode);
}

// Empty text covers both no code and an unknown one; a caller that must tell them apart has to ask
// EduKind::byCode.
QString EduContentStd1::legalBasis(const std::optional<QString>& kindCode)
{
    const EduLegalItem* item = kindItem(kindCode);
    return item ? item->basis : QString();
}

QStringList EduContentStd1::legalContents(const std::optional<QString>& kindCode)
{
    const EduLegalItem* item = kindItem(kindCode);
    return item ? item->contents : QStringList();
}

QString EduContentStd1::legalHours(const std::optional<QString>& kindCode)
{
    const EduLegalItem* item = kindItem(kindCode);
    return item ? item->hoursText : QString();
}

// Read from the hire entry rather than from hireLines(), so it always equals what legalContents()
// gives for "hire".
QStringList EduContentStd1::specialCommon()
{
    const EduLegalItem* item = general(QStringLiteral("hire"));
    return item ? item->contents : QStringList();
}

// The msds methods skip kindItem(), which would answer null for this code.
QString EduContentStd1::msdsBasis()
{
    const EduLegalItem* item = general(QStringLiteral("msds"));
    return item ? item->basis : QString();
}

QStringList EduContentStd1::msdsContents()
{
    const EduLegalItem* item = general(QStringLiteral("msds"));
    return item ? item->contents : QStringList();
}

QString EduContentStd1::msdsHours()
{
    const EduLegalItem* item = general(QStringLiteral("msds"));
    return item ? item->hoursText : QString();
}

} // namespace veltaro
