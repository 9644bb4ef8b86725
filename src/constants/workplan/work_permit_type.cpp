/*
 * Keeps the catalogue of permit kinds and the printed check labels, and turns stored keys into
 * numbers, labels and title lines. A kind's number is not stored but derived from its position, so
 * numberOf scans the list and labelOf and titleLines build on it. Both tables are created on first
 * use and stay constant.
 */
#include "constants/workplan/work_permit_type.h"

namespace veltaro {

const QList<WorkPermitType>& WorkPermitType::all()
{
    // Inserting or moving an entry renumbers the kinds after it, while stored keys keep working
    // because lookups go by key.
    static const QList<WorkPermitType> kinds{
        {QStringLiteral("hot_work"), QStringLiteral("화기작업")},
        {QStringLiteral("confined"), QStringLiteral("밀폐공간 작업")},
        {QStringLiteral("high_place"), QStringLiteral("고소작업 (2m 이상)")},
        {QStringLiteral("excavation"), QStringLiteral("굴착·토공작업 (굴착면 2m 이상)")},
        {QStringLiteral("electric"), QStringLiteral("전기작업")},
        {QStringLiteral("lifting"), QStringLiteral("중량물 취급")},
        {QStringLiteral("scaffold"), QStringLiteral("비계·거푸집 설치·해체")},
        {QStringLiteral("blasting"), QStringLiteral("발파작업 (화약류)")},
        {QStringLiteral("demolition"), QStringLiteral("해체작업")},
        {QStringLiteral("tower_crane"), QStringLiteral("타워크레인 조립·해체·운용")},
        {QStringLiteral("tunnel"), QStringLiteral("터널·지하 굴착")},
        {QStringLiteral("pile"), QStringLiteral("항타기·항발기 작업")},
        {QStringLiteral("heavy_equipment"), QStringLiteral("건설기계 운용")},
        {QStringLiteral("concrete"), QStringLiteral("콘크리트 타설")},
        {QStringLiteral("radiation"), QStringLiteral("방사선·비파괴검사")},
        // Eight blanks: the printed form leaves room to write the kind by hand.
        {QStringLiteral("etc"), QStringLiteral("기타 (        )")},
    };
    return kinds;
}

QString WorkPermitType::labelOf(const QString& key)
{
    const int number = numberOf(key);
    // Numbers start at 1 and indexes at 0: "confined" is number 2 and reads entry 1. The test
    // keeps 0, an unknown key, from becoming index -1.
    return number > 0 ? all()[number - 1].label : QString();
}

int WorkPermitType::numberOf(const QString& key)
{
    const QList<WorkPermitType>& kinds = all();
    for (qsizetype i = 0; i < kinds.size(); ++i)
        if (kinds[i].key == key)
            return int(i) + 1;
    return 0;
}

QList<WorkPermitType> WorkPermitType::chosenInOrder(const QStringList& keys)
{
    QList<WorkPermitType> chosen;
    // Walking the catalogue instead of the keys gives the order and drops unknown and repeated
    // keys: {"lifting", "x", "hot_work", "lifting"} yields hot_work, then lifting.
    for (const WorkPermitType& kind : all())
        if (keys.contains(kind.key))
            chosen.append(kind);
    return chosen;
}

QStringList WorkPermitType::titleLines(const QStringList& keys)
{
    QStringList lines;
    // The number is the catalogue position, not a count of chosen kinds: "lifting" alone gives "6
    // 중량물 취급".
    for (const WorkPermitType& kind : chosenInOrder(keys))
        lines.append(QString::number(numberOf(kind.key)) + QStringLiteral("  ") + kind.label);
    return lines;
}

const QStringList& WorkPermitType::checkLabels()
{
    static const QStringList labels{
        QStringLiteral("작업계획서 작성 완료 및 해당 근로자 내용 주지 여부"),
        QStringLiteral("관리감독자·작업지휘자 지정 및 작업 현장 배치 여부"),
        QStringLiteral("개인보호구(안전모·안전대·안전화·보안경·장갑 등) 착용 여부"),
        QStringLiteral("작업구역 출입통제 및 안전표지·경고 표지판 설치 여부"),
        QStringLiteral("작업 장비·기계·공구 이상 유무 사전 점검 완료 여부"),
        QStringLiteral("안전시설(안전난간·추락방지망·낙하물방지망·덮개) 설치 여부"),
        QStringLiteral("지하매설물(가스·전기·통신·상하수도) 위치 사전 확인 완료"),
        QStringLiteral("비상연락망 구성 및 대피경로 근로자 사전 공지 여부"),
        QStringLiteral("소화기 등 소방·화재예방 설비 비치 여부 ※ 화기작업 시"),
    };
    return labels;
}

} // namespace veltaro
