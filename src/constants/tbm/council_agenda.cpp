/*
 * Supplies the fixed texts of the council agenda as one table, built on the first call and shared
 * by reference afterwards.
 */
#include "constants/tbm/council_agenda.h"

namespace veltaro {

const std::array<CouncilAgendaItem, 5>& councilAgenda()
{
    // Position is the only link to the stored answers, so reordering entries would attach old
    // answers to other items. A sixth entry would not compile, but a missing one would leave an
    // item with empty strings.
    static const std::array<CouncilAgendaItem, 5> items{{
        {QStringLiteral("①"), QStringLiteral("작업의 시작 시간 (시행규칙 제79조 제2항 제1호)"),
         QStringLiteral("도급인 작업 시작 시간 · 관계수급인 작업 시작 시간 · 합동 작업 시작 시간 · 특이사항")},
        {QStringLiteral("②"), QStringLiteral("작업 또는 작업장 간의 연락방법 (시행규칙 제79조 제2항 제2호)"),
         QStringLiteral(
             "무선통신(무전기) 채널 · 비상연락 담당자 및 연락처 · 작업 간 신호 방법 · 긴급상황 시 연락 체계")},
        {QStringLiteral("③"), QStringLiteral("재해발생 위험이 있는 경우 대피방법 (시행규칙 제79조 제2항 제3호)"),
         QStringLiteral("대피 집결 장소 · 대피 경로 · 대피 신호 방법 · 구조요청 연락처 (119, 관할 고용노동청)")},
        {QStringLiteral("④"), QStringLiteral("위험성평가 실시에 관한 사항 (시행규칙 제79조 제2항 제4호)"),
         QStringLiteral(
             "당월 주요 공종 위험성평가 결과 공유 · 위험요인 및 감소대책 협의 · 수급인별 위험성평가 실시 여부 확인 · "
             "잔류위험 사항")},
        {QStringLiteral("⑤"), QStringLiteral("수급인 상호 간 연락방법 및 작업공정 조정 (시행규칙 제79조 제2항 제5호)"),
         QStringLiteral(
             "수급인 간 동시 작업 일정 조정 · 간섭 공정 현황 및 조치 · 안전보건 정보 공유 방법 · 차월 공정 예정")},
    }};
    return items;
}

} // namespace veltaro
