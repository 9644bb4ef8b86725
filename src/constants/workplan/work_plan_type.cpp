/*
 * Builds the catalogue of work-plan kinds, each with the ordered list of form sections that a plan
 * of that kind is made of. The raw data is a table of text lists per kind; the recipe named in a
 * row selects a builder, which wraps those lists in WpSection values and adds the fixed sections.
 * WorkPlanType::all() does this once, on first use, and keeps the result. The lookups hand out
 * pointers into that list or copies of its strings, so it has to stay unchanged. personTitles
 * stands apart and maps a section's person kind to three titles.
 */
#include "constants/workplan/work_plan_type.h"

namespace veltaro {

namespace {
// Selects a section layout, not a machine category. Fifteen rows use vehicle, four use crane, five
// use assembly, and rig serves drilling_rig alone. pile_driver shows the difference: its category
// is 기초공사용 기계, yet it has the crane layout and so gets the lifting-capacity section. A new value
// also needs a case in sectionsOf, otherwise its kinds get an empty section list.
enum class Recipe { vehicle, crane, assembly, rig };

// A kind's own lists; its recipe puts them between the fixed sections.
struct KindSource {
    // Identifier that byKey matches exactly and that vehicleSections compares with
    // "drilling_machine". It must be unique and non-empty: byKey returns the first row with a
    // given key, so a second one could never be looked up, and an empty key is turned away before
    // the search.
    QString key;
    QString category;
    // Not unique: drilling_machine and drilling_rig are both labelled 천공기, and it takes the
    // category to tell them apart on screen. A label is therefore no substitute for the key in a
    // lookup.
    QString label;
    // Decides which of the lists below are read at all. A list that the recipe ignores can be
    // filled in without any effect, and nothing reports it.
    Recipe recipe;
    // Field names of the "equip" input table, read by the vehicle and crane recipes; each of those
    // rows supplies sixteen. The assembly rows leave it empty, and so does drilling_rig, whose
    // field names are written out in drillingRigSections.
    QStringList equip;
    // Fields of a second machine, read by the crane recipe alone. crane_pile_driver is the one row
    // that fills it, with eight fields for the pile driver next to the sixteen for its crane.
    QStringList equip2;
    // Default attachments for the assembly recipe. Vehicle and crane kinds take the shared
    // machineAttachments list instead, so an empty value in their rows does not mean a plan
    // without attachments.
    QStringList attach;
    // Default checks before work, nine in each row except drilling_rig, which gets seven from
    // drillingRigSections. They enter the section in the order written here.
    QStringList checks;
    // Default work steps for the vehicle and crane recipes, four per row. A stage name and its
    // details share one string, as in "작업종료 : 볼 하강 ...", and nothing here splits them.
    QStringList methods;
    // Installation steps in working order for the assembly recipe, which passes them on as the
    // defaults of the "steps" section. drilling_machine leaves this empty although its plan has
    // such a section; its steps come from drillingMachineSteps.
    QStringList install;
    // Dismantling steps, the counterpart of install. assemblySections hands them over in the
    // section's fields, not in its defaults. The assembly rows have three steps in both lists, but
    // no code here requires equal lengths.
    QStringList dismantle;
};

// clang-format off
const QList<KindSource>& kindSources()
{
    // Row order becomes catalogue order, since all() and equipTypes both keep it. The rows are
    // filled by position and the last seven members share one type, so a list put in the wrong
    // slot still compiles; the slot names beside the lists are the only guide. The drilling_rig
    // row carries just key, category, label and recipe, because its builder takes no row and would
    // not see any lists added there.
    static const QList<KindSource> sources = {
    {QStringLiteral("excavator"), QStringLiteral("차량계 건설기계"), QStringLiteral("굴착기"), Recipe::vehicle,
        /* equip */ {QStringLiteral("장비명(모델명)"), QStringLiteral("제조사"), QStringLiteral("등록번호"), QStringLiteral("제작연도"),
            QStringLiteral("구동형식"), QStringLiteral("보험여부"), QStringLiteral("보험유효기간"), QStringLiteral("정기검사일"),
            QStringLiteral("검사유효기간"), QStringLiteral("제한속도"), QStringLiteral("장비중량"), QStringLiteral("선회반경"),
            QStringLiteral("정격하중"), QStringLiteral("최대인양높이"), QStringLiteral("암 최대 높이"), QStringLiteral("암 길이")},
        /* equip2 */ {},
        /* attach */ {},
        /* checks */ {QStringLiteral("운전석 주변 정리 및 이상 유무 확인"), QStringLiteral("제동장치 및 조종장치 기능 정상 여부"),
            QStringLiteral("작동유 · 냉각수 · 연료 누유 및 수준 확인"), QStringLiteral("버킷 · 암 · 붐 등 작업장치 이상 유무"),
            QStringLiteral("안전장치(경광등 · 경보기) 작동 여부"), QStringLiteral("작업반경 내 장애물 및 지하매설물 확인"),
            QStringLiteral("유도자 배치 및 신호방법 사전 협의 여부"), QStringLiteral("제한속도 지정 및 주지 여부"),
            QStringLiteral("작업계획서 근로자 교육 실시 여부")},
        /* methods */ {QStringLiteral("작업전 준비 및 점검 : 지반 및 지장물 확인, 장비 자체점검"), QStringLiteral("장비운행 및 이동 : 유도자 배치 및 신호, 안전거리 확보"),
            QStringLiteral("굴착 및 상하차 작업 : 작업반경 출입통제, 안전작업 기준 준수"), QStringLiteral("작업종료 : 작업장치 안착 및 엔진 등 정지 후 주차")},
        /* install */ {},
        /* dismantle */ {}
    },
    {QStringLiteral("dump_truck"), QStringLiteral("차량계 건설기계"), QStringLiteral("덤프트럭"), Recipe::vehicle,
        /* equip */ {QStringLiteral("장비명(모델명)"), QStringLiteral("제조사"), QStringLiteral("차량등록번호"), QStringLiteral("제작연도"),
            QStringLiteral("구동형식"), QStringLiteral("보험여부"), QStringLiteral("보험유효기간"), QStringLiteral("정기검사일"),
            QStringLiteral("검사유효기간"), QStringLiteral("제한속도"), QStringLiteral("차량총중량"), QStringLiteral("최대적재중량(t)"),
            QStringLiteral("적재함 용적(㎥)"), QStringLiteral("최소회전반경"), QStringLiteral("축간거리"), QStringLiteral("기타")},
        /* equip2 */ {},
        /* attach */ {},
        /* checks */ {QStringLiteral("운전석 · 후사경 · 후방카메라 이상 유무 확인"), QStringLiteral("제동장치 · 조향장치 · 후진경보장치 정상 여부"),
            QStringLiteral("적재함 유압 · 상승/하강장치 및 안전핀 상태 확인"), QStringLiteral("타이어 공기압 · 마모 · 휠 볼트 체결 상태 확인"),
            QStringLiteral("작동유 · 냉각수 · 연료 누유 및 수준 확인"), QStringLiteral("운반로 노면 · 경사 · 지반 및 상부 장애물 확인"),
            QStringLiteral("유도자 배치 및 후진 · 하역 신호방법 사전 협의 여부"), QStringLiteral("제한속도 지정 및 주지 여부"),
            QStringLiteral("작업계획서 근로자 교육 실시 여부")},
        /* methods */ {QStringLiteral("작업전 준비 및 점검 : 운반로 · 하역장 확인, 차량 자체점검"),
            QStringLiteral("적재 및 운행 : 편적재 · 과적 금지, 유도자 신호에 따라 서행 운행"),
            QStringLiteral("하역(덤핑) 작업 : 지반 수평 확인, 상부 전선 · 장애물 확인 후 적재함 상승 · 급하강 금지"),
            QStringLiteral("작업종료 : 적재함 하강 · 안전핀 체결, 경사지 고임목 설치 후 정지")},
        /* install */ {},
        /* dismantle */ {}
    },
    {QStringLiteral("bulldozer"), QStringLiteral("차량계 건설기계"), QStringLiteral("불도저"), Recipe::vehicle,
        /* equip */ {QStringLiteral("장비명(모델명)"), QStringLiteral("제조사"), QStringLiteral("등록번호"), QStringLiteral("제작연도"),
            QStringLiteral("구동형식(무한궤도)"), QStringLiteral("보험여부"), QStringLiteral("보험유효기간"), QStringLiteral("정기검사일"),
            QStringLiteral("검사유효기간"), QStringLiteral("제한속도"), QStringLiteral("장비중량"), QStringLiteral("블레이드 폭"),
            QStringLiteral("블레이드 용량(㎥)"), QStringLiteral("등판능력"), QStringLiteral("접지압"), QStringLiteral("기타")},
        /* equip2 */ {},
        /* attach */ {},
        /* checks */ {QStringLiteral("운전석 · 후사경 이상 유무 확인"), QStringLiteral("제동 · 조향 · 경보장치 정상 여부"),
            QStringLiteral("블레이드 · 리퍼 유압 및 작업장치 이상 유무"), QStringLiteral("무한궤도(트랙) · 하부주행체 상태 확인"),
            QStringLiteral("작동유 · 냉각수 · 연료 누유 및 수준 확인"), QStringLiteral("작업구간 지반 · 경사 · 지장물 확인"),
            QStringLiteral("유도자 배치 및 신호방법 사전 협의 여부"), QStringLiteral("제한속도 지정 및 주지 여부"),
            QStringLiteral("작업계획서 근로자 교육 실시 여부")},
        /* methods */ {QStringLiteral("작업전 준비 및 점검 : 작업구간 · 경사 · 지반 확인, 장비 자체점검"),
            QStringLiteral("장비운행 및 이동 : 유도자 신호에 따라 서행, 급경사 사선 진입 금지"),
            QStringLiteral("밀어내기 · 정지 작업 : 작업반경 출입통제, 굴착면 붕괴 · 전도 주의"),
            QStringLiteral("작업종료 : 블레이드 지면 안착 · 엔진 정지 후 평탄지 주차")},
        /* install */ {},
        /* dismantle */ {}
    },
    {QStringLiteral("loader"), QStringLiteral("차량계 건설기계"), QStringLiteral("로더"), Recipe::vehicle,
        /* equip */ {QStringLiteral("장비명(모델명)"), QStringLiteral("제조사"), QStringLiteral("등록번호"), QStringLiteral("제작연도"),
            QStringLiteral("구동형식(타이어/궤도)"), QStringLiteral("보험여부"), QStringLiteral("보험유효기간"), QStringLiteral("정기검사일"),
            QStringLiteral("검사유효기간"), QStringLiteral("제한속도"), QStringLiteral("장비중량"), QStringLiteral("버킷 용량(㎥)"),
            QStringLiteral("정격 적재하중"), QStringLiteral("최대 덤핑높이"), QStringLiteral("최소회전반경"), QStringLiteral("기타")},
        /* equip2 */ {},
        /* attach */ {},
        /* checks */ {QStringLiteral("운전석 · 후사경 · 후방카메라 이상 유무 확인"), QStringLiteral("제동 · 조향 · 경보(후진)장치 정상 여부"),
            QStringLiteral("버킷 · 붐 · 유압 작업장치 이상 유무"), QStringLiteral("타이어(궤도) · 휠 볼트 체결 상태 확인"),
            QStringLiteral("작동유 · 냉각수 · 연료 누유 및 수준 확인"), QStringLiteral("작업 · 운반로 지반 · 경사 · 상부 장애물 확인"),
            QStringLiteral("유도자 배치 및 신호방법 사전 협의 여부"), QStringLiteral("제한속도 지정 및 주지 여부"),
            QStringLiteral("작업계획서 근로자 교육 실시 여부")},
        /* methods */ {QStringLiteral("작업전 준비 및 점검 : 운반로 · 적재장 확인, 장비 자체점검"), QStringLiteral("장비운행 및 이동 : 버킷 낮춰 이동, 유도자 신호 서행"),
            QStringLiteral("적재 · 운반 작업 : 편적재 금지, 작업반경 출입통제"), QStringLiteral("작업종료 : 버킷 지면 안착 · 엔진 정지 후 주차")},
        /* install */ {},
        /* dismantle */ {}
    },
    {QStringLiteral("scraper"), QStringLiteral("차량계 건설기계"), QStringLiteral("스크레이퍼"), Recipe::vehicle,
        /* equip */ {QStringLiteral("장비명(모델명)"), QStringLiteral("제조사"), QStringLiteral("등록번호"), QStringLiteral("제작연도"),
            QStringLiteral("구동형식"), QStringLiteral("보험여부"), QStringLiteral("보험유효기간"), QStringLiteral("정기검사일"),
            QStringLiteral("검사유효기간"), QStringLiteral("제한속도"), QStringLiteral("장비중량"), QStringLiteral("볼(적재함) 용량(㎥)"),
            QStringLiteral("적재중량"), QStringLiteral("절삭폭"), QStringLiteral("최소회전반경"), QStringLiteral("기타")},
        /* equip2 */ {},
        /* attach */ {},
        /* checks */ {QStringLiteral("운전석 · 후사경 이상 유무 확인"), QStringLiteral("제동 · 조향 · 경보장치 정상 여부"),
            QStringLiteral("볼 · 에이프런 · 이젝터 유압 작업장치 이상 유무"), QStringLiteral("타이어 · 휠 볼트 체결 상태 확인"),
            QStringLiteral("작동유 · 냉각수 · 연료 누유 및 수준 확인"), QStringLiteral("굴착 · 성토 구간 지반 · 경사 · 지장물 확인"),
            QStringLiteral("유도자 배치 및 신호방법 사전 협의 여부"), QStringLiteral("제한속도 지정 및 주지 여부"),
            QStringLiteral("작업계획서 근로자 교육 실시 여부")},
        /* methods */ {QStringLiteral("작업전 준비 및 점검 : 굴착 · 성토 구간 확인, 장비 자체점검"), QStringLiteral("장비운행 및 이동 : 유도자 신호 서행, 급회전 금지"),
            QStringLiteral("굴착 · 운반 · 성토 작업 : 작업반경 출입통제, 편적재 · 과적 금지"), QStringLiteral("작업종료 : 볼 하강 · 엔진 정지 후 평탄지 주차")},
        /* install */ {},
        /* dismantle */ {}
    },
    {QStringLiteral("roller"), QStringLiteral("차량계 건설기계"), QStringLiteral("다짐기계(롤러)"), Recipe::vehicle,
        /* equip */ {QStringLiteral("장비명(모델명)"), QStringLiteral("제조사"), QStringLiteral("등록번호"), QStringLiteral("제작연도"),
            QStringLiteral("구동형식(진동/정적)"), QStringLiteral("보험여부"), QStringLiteral("보험유효기간"), QStringLiteral("정기검사일"),
            QStringLiteral("검사유효기간"), QStringLiteral("제한속도"), QStringLiteral("장비중량"), QStringLiteral("다짐폭"),
            QStringLiteral("기진력"), QStringLiteral("드럼 직경"), QStringLiteral("살수장치 여부"), QStringLiteral("기타")},
        /* equip2 */ {},
        /* attach */ {},
        /* checks */ {QStringLiteral("운전석 · 후사경 · 경보장치 이상 유무 확인"), QStringLiteral("제동 · 조향장치 정상 여부"),
            QStringLiteral("드럼 · 진동장치 · 유압 이상 유무"), QStringLiteral("살수장치 · 타이어(궤도) 상태 확인"),
            QStringLiteral("작동유 · 냉각수 · 연료 누유 및 수준 확인"), QStringLiteral("다짐구간 지반 · 경사 · 가장자리 붕괴 위험 확인"),
            QStringLiteral("유도자 배치 및 신호방법 사전 협의 여부"), QStringLiteral("제한속도 지정 및 주지 여부"),
            QStringLiteral("작업계획서 근로자 교육 실시 여부")},
        /* methods */ {QStringLiteral("작업전 준비 및 점검 : 다짐구간 · 경사 · 가장자리 확인, 장비 자체점검"),
            QStringLiteral("장비운행 및 이동 : 유도자 신호 서행, 급조작 금지"), QStringLiteral("다짐 작업 : 가장자리 · 성토부 전도 · 전락 주의, 작업반경 출입통제"),
            QStringLiteral("작업종료 : 진동 정지 · 엔진 정지 후 평탄지 주차, 경사지 고임목")},
        /* install */ {},
        /* dismantle */ {}
    },
    {QStringLiteral("concrete_pump"), QStringLiteral("차량계 건설기계"), QStringLiteral("콘크리트 펌프카"), Recipe::vehicle,
        /* equip */ {QStringLiteral("장비명(모델명)"), QStringLiteral("제조사"), QStringLiteral("등록번호"), QStringLiteral("제작연도"),
            QStringLiteral("구동형식"), QStringLiteral("보험여부"), QStringLiteral("보험유효기간"), QStringLiteral("정기검사일"),
            QStringLiteral("검사유효기간"), QStringLiteral("제한속도"), QStringLiteral("장비중량"), QStringLiteral("붐 길이(m)"),
            QStringLiteral("최대 토출량(㎥/h)"), QStringLiteral("최대 배관압력"), QStringLiteral("아웃트리거 확장폭"), QStringLiteral("기타")},
        /* equip2 */ {},
        /* attach */ {},
        /* checks */ {QStringLiteral("아웃트리거 설치상태 및 지반 지지력 확인"), QStringLiteral("붐 · 배관 · 호스 연결부 및 누유 상태 확인"),
            QStringLiteral("제동 · 조향 · 경보장치 정상 여부"), QStringLiteral("경광등 · 경보기 작동 여부"),
            QStringLiteral("작업반경 내 고압선 및 상부 장애물 확인"), QStringLiteral("타설위치 신호방법 사전 협의 여부"),
            QStringLiteral("배관 폐색(막힘) 대비 안전조치 확인"), QStringLiteral("제한속도 지정 및 주지 여부"),
            QStringLiteral("작업계획서 근로자 교육 실시 여부")},
        /* methods */ {QStringLiteral("작업전 준비 및 점검 : 아웃트리거 설치 · 접지압 분산, 배관 연결 · 신호체계 확인"),
            QStringLiteral("장비 설치 및 이동 : 지반 수평 확인, 붐 회전반경 출입통제"),
            QStringLiteral("타설(압송) 작업 : 고압선 이격, 배관 끝단 앞 접근금지, 폐색 시 압력제거 후 점검"),
            QStringLiteral("작업종료 : 붐 격납 · 배관 세척 · 정리")},
        /* install */ {},
        /* dismantle */ {}
    },
    {QStringLiteral("mixer_truck"), QStringLiteral("차량계 건설기계"), QStringLiteral("믹서트럭"), Recipe::vehicle,
        /* equip */ {QStringLiteral("장비명(모델명)"), QStringLiteral("제조사"), QStringLiteral("차량등록번호"), QStringLiteral("제작연도"),
            QStringLiteral("구동형식"), QStringLiteral("보험여부"), QStringLiteral("보험유효기간"), QStringLiteral("정기검사일"),
            QStringLiteral("검사유효기간"), QStringLiteral("제한속도"), QStringLiteral("차량총중량"), QStringLiteral("드럼 용량(㎥)"),
            QStringLiteral("최대 적재중량"), QStringLiteral("회전드럼 회전수(rpm)"), QStringLiteral("최소회전반경"), QStringLiteral("기타")},
        /* equip2 */ {},
        /* attach */ {},
        /* checks */ {QStringLiteral("운전석 · 후사경 · 후방카메라 이상 유무 확인"), QStringLiteral("제동 · 조향 · 후진경보장치 정상 여부"),
            QStringLiteral("드럼 회전 · 유압 · 슈트 상태 확인"), QStringLiteral("타이어 · 휠 볼트 체결 상태 확인"),
            QStringLiteral("작동유 · 냉각수 · 연료 누유 및 수준 확인"), QStringLiteral("진입로 · 타설장 지반 · 경사 · 상부 장애물 확인"),
            QStringLiteral("유도자 배치 및 후진 · 배출 신호 사전 협의 여부"), QStringLiteral("제한속도 지정 및 주지 여부"),
            QStringLiteral("작업계획서 근로자 교육 실시 여부")},
        /* methods */ {QStringLiteral("작업전 준비 및 점검 : 진입로 · 타설장 확인, 차량 자체점검"), QStringLiteral("장비운행 및 이동 : 유도자 신호 서행, 급제동 · 급회전 금지"),
            QStringLiteral("배출(타설) 작업 : 후진 시 유도자 배치, 슈트 조작부 협착 주의, 지반 침하 확인"),
            QStringLiteral("작업종료 : 드럼 · 슈트 세척, 안전위치 정차 후 정지")},
        /* install */ {},
        /* dismantle */ {}
    },
    {QStringLiteral("paver"), QStringLiteral("차량계 건설기계"), QStringLiteral("도로포장기계"), Recipe::vehicle,
        /* equip */ {QStringLiteral("장비명(모델명)"), QStringLiteral("제조사"), QStringLiteral("등록번호"), QStringLiteral("제작연도"),
            QStringLiteral("구동형식(궤도/타이어)"), QStringLiteral("보험여부"), QStringLiteral("보험유효기간"), QStringLiteral("정기검사일"),
            QStringLiteral("검사유효기간"), QStringLiteral("제한속도"), QStringLiteral("장비중량"), QStringLiteral("포설폭"),
            QStringLiteral("호퍼 용량"), QStringLiteral("스크리드 폭"), QStringLiteral("포설속도"), QStringLiteral("기타")},
        /* equip2 */ {},
        /* attach */ {},
        /* checks */ {QStringLiteral("운전석 · 조작반 · 경보장치 이상 유무 확인"), QStringLiteral("제동 · 조향 · 유압장치 정상 여부"),
            QStringLiteral("스크리드 · 오거 · 컨베이어 · 바이브레이터 이상 유무"), QStringLiteral("버너 · 가열장치(스크리드) 안전상태 확인"),
            QStringLiteral("작동유 · 냉각수 · 연료 누유 및 수준 확인"), QStringLiteral("포설구간 노면 · 교통통제 · 상부 장애물 확인"),
            QStringLiteral("유도자 · 신호수 배치 및 신호방법 협의 여부"), QStringLiteral("제한속도 지정 및 주지 여부"),
            QStringLiteral("작업계획서 근로자 교육 실시 여부")},
        /* methods */ {QStringLiteral("작업전 준비 및 점검 : 포설구간 · 교통통제 확인, 장비 자체점검"),
            QStringLiteral("장비운행 및 이동 : 유도자 신호 서행, 후방 덤프 연동 시 접촉 주의"),
            QStringLiteral("포설 작업 : 고온 아스팔트 화상 주의, 스크리드 · 오거 협착 주의, 작업구간 출입통제"),
            QStringLiteral("작업종료 : 스크리드 하강 · 버너 소화, 장비 정리 후 정지")},
        /* install */ {},
        /* dismantle */ {}
    },
    {QStringLiteral("grader"), QStringLiteral("차량계 건설기계"), QStringLiteral("그레이더"), Recipe::vehicle,
        /* equip */ {QStringLiteral("장비명(모델명)"), QStringLiteral("제조사"), QStringLiteral("등록번호"), QStringLiteral("제작연도"),
            QStringLiteral("구동형식"), QStringLiteral("보험여부"), QStringLiteral("보험유효기간"), QStringLiteral("정기검사일"),
            QStringLiteral("검사유효기간"), QStringLiteral("제한속도"), QStringLiteral("장비중량"), QStringLiteral("블레이드(모울드보드) 길이"),
            QStringLiteral("작업폭"), QStringLiteral("최소회전반경"), QStringLiteral("등판능력"), QStringLiteral("기타")},
        /* equip2 */ {},
        /* attach */ {},
        /* checks */ {QStringLiteral("운전석 · 후사경 · 경보장치 이상 유무 확인"), QStringLiteral("제동 · 조향(관절조향)장치 정상 여부"),
            QStringLiteral("블레이드 · 리퍼 · 유압 작업장치 이상 유무"), QStringLiteral("타이어 · 휠 볼트 체결 상태 확인"),
            QStringLiteral("작동유 · 냉각수 · 연료 누유 및 수준 확인"), QStringLiteral("작업구간 노면 · 경사 · 지장물 · 교통 확인"),
            QStringLiteral("유도자 · 신호수 배치 및 신호방법 협의 여부"), QStringLiteral("제한속도 지정 및 주지 여부"),
            QStringLiteral("작업계획서 근로자 교육 실시 여부")},
        /* methods */ {QStringLiteral("작업전 준비 및 점검 : 작업구간 · 경사 · 교통 확인, 장비 자체점검"),
            QStringLiteral("장비운행 및 이동 : 유도자 신호 서행, 관절조향 급조작 금지"),
            QStringLiteral("정지 · 평탄 작업 : 블레이드 측방 돌출 주의, 작업반경 출입통제, 경사면 전도 주의"),
            QStringLiteral("작업종료 : 블레이드 지면 안착 · 엔진 정지 후 평탄지 주차")},
        /* install */ {},
        /* dismantle */ {}
    },
    {QStringLiteral("drilling_machine"), QStringLiteral("차량계 건설기계"), QStringLiteral("천공기"), Recipe::vehicle,
        /* equip */ {QStringLiteral("장비명(모델명)"), QStringLiteral("제조사"), QStringLiteral("등록번호"), QStringLiteral("제작연도"),
            QStringLiteral("구동형식(크롤러)"), QStringLiteral("보험여부"), QStringLiteral("보험유효기간"), QStringLiteral("정기검사일"),
            QStringLiteral("검사유효기간"), QStringLiteral("제한속도"), QStringLiteral("장비중량"), QStringLiteral("천공 직경"),
            QStringLiteral("천공 깊이"), QStringLiteral("리더(마스트) 높이"), QStringLiteral("권상능력"), QStringLiteral("기타")},
        /* equip2 */ {},
        /* attach */ {},
        /* checks */ {QStringLiteral("리더 · 로드 · 권상장치 상태 확인"), QStringLiteral("전도 방지(아웃트리거 · 받침) 설치 확인"),
            QStringLiteral("지반 지지력 및 침하 위험 확인"), QStringLiteral("권과방지 · 브레이크 정상 여부"), QStringLiteral("상부 고압선 · 장애물 확인"),
            QStringLiteral("작동유 누유 및 로드 회전부 방호 상태 확인"), QStringLiteral("유도자 · 신호수 배치 및 신호방법 협의 여부"),
            QStringLiteral("제한속도 지정 및 주지 여부"), QStringLiteral("작업계획서 근로자 교육 실시 여부")},
        /* methods */ {QStringLiteral("작업전 준비 및 점검 : 장비 조립 · 지반 보강, 신호체계 확인"),
            QStringLiteral("장비운행 및 설치 : 리더 하부 · 선회반경 출입통제, 급선회 금지"),
            QStringLiteral("천공 작업 : 로드 회전부 접근금지, 지하매설물 · 상부 장애물 확인"), QStringLiteral("작업종료 : 로드 인발 · 리더 격납 · 정리")},
        /* install */ {},
        /* dismantle */ {}
    },
    {QStringLiteral("forklift"), QStringLiteral("차량계 하역운반기계"), QStringLiteral("지게차"), Recipe::vehicle,
        /* equip */ {QStringLiteral("장비명(모델명)"), QStringLiteral("제조사"), QStringLiteral("등록번호"), QStringLiteral("제작연도"),
            QStringLiteral("구동형식(엔진/전동)"), QStringLiteral("보험여부"), QStringLiteral("보험유효기간"), QStringLiteral("정기검사일"),
            QStringLiteral("검사유효기간"), QStringLiteral("제한속도"), QStringLiteral("차량중량"), QStringLiteral("최대 하중(정격하중)"),
            QStringLiteral("최대 인상높이"), QStringLiteral("마스트 종류"), QStringLiteral("타이어 종류"), QStringLiteral("기타")},
        /* equip2 */ {},
        /* attach */ {},
        /* checks */ {QStringLiteral("운전석 · 후사경 · 경보(후진)장치 이상 유무 확인"), QStringLiteral("제동 · 조향 · 경적 정상 여부"),
            QStringLiteral("포크 · 마스트 · 체인 · 유압 이상 유무"), QStringLiteral("헤드가드 · 백레스트 · 안전벨트 상태 확인"),
            QStringLiteral("타이어 · 유압유 · 연료(배터리) 상태 확인"), QStringLiteral("운반로 노면 · 경사 · 통행자 · 상부 장애물 확인"),
            QStringLiteral("유도자 배치 및 신호방법 사전 협의 여부"), QStringLiteral("제한속도 지정 및 주지 여부"),
            QStringLiteral("작업계획서 근로자 교육 실시 여부")},
        /* methods */ {QStringLiteral("작업전 준비 및 점검 : 운반로 · 적재장 확인, 장비 자체점검"),
            QStringLiteral("장비운행 및 이동 : 포크 낮춰 이동, 후진 시 경보 · 유도, 급선회 금지"),
            QStringLiteral("적재 · 운반 작업 : 정격하중 · 중심 준수, 포크 아래 사람 출입금지"),
            QStringLiteral("작업종료 : 포크 하강 · 전원 차단 · 주차브레이크 후 정지")},
        /* install */ {},
        /* dismantle */ {}
    },
    {QStringLiteral("yard_carrier"), QStringLiteral("차량계 하역운반기계"), QStringLiteral("구내운반차"), Recipe::vehicle,
        /* equip */ {QStringLiteral("장비명(모델명)"), QStringLiteral("제조사"), QStringLiteral("등록번호"), QStringLiteral("제작연도"),
            QStringLiteral("구동형식"), QStringLiteral("보험여부"), QStringLiteral("보험유효기간"), QStringLiteral("정기검사일"),
            QStringLiteral("검사유효기간"), QStringLiteral("제한속도"), QStringLiteral("차량중량"), QStringLiteral("최대 적재중량"),
            QStringLiteral("적재함 규격"), QStringLiteral("최소회전반경"), QStringLiteral("타이어 종류"), QStringLiteral("기타")},
        /* equip2 */ {},
        /* attach */ {},
        /* checks */ {QStringLiteral("운전석 · 후사경 · 경보(후진)장치 이상 유무 확인"), QStringLiteral("제동 · 조향 · 경적 정상 여부"),
            QStringLiteral("적재장치 · 유압 · 잠금장치 이상 유무"), QStringLiteral("타이어 · 휠 볼트 · 등화 상태 확인"),
            QStringLiteral("연료 · 냉각수 · 누유 상태 확인"), QStringLiteral("구내 통행로 · 교차부 · 통행자 · 상부 높이 확인"),
            QStringLiteral("유도자 배치 및 신호방법 사전 협의 여부"), QStringLiteral("제한속도 지정 및 주지 여부"),
            QStringLiteral("작업계획서 근로자 교육 실시 여부")},
        /* methods */ {QStringLiteral("작업전 준비 및 점검 : 통행로 · 적재장 확인, 차량 자체점검"),
            QStringLiteral("장비운행 및 이동 : 서행 · 경적, 교차부 일단정지, 후진 시 유도"),
            QStringLiteral("적재 · 운반 작업 : 편적재 · 과적 금지, 결속 확인, 통행자 주의"), QStringLiteral("작업종료 : 적재함 정리 · 주차브레이크 후 정지")},
        /* install */ {},
        /* dismantle */ {}
    },
    {QStringLiteral("aerial_platform"), QStringLiteral("차량계 하역운반기계"), QStringLiteral("고소작업대"), Recipe::vehicle,
        /* equip */ {QStringLiteral("장비명(모델명)"), QStringLiteral("제조사"), QStringLiteral("등록번호"), QStringLiteral("제작연도"),
            QStringLiteral("형식(시저/붐/차량탑재)"), QStringLiteral("보험여부"), QStringLiteral("보험유효기간"), QStringLiteral("정기검사일"),
            QStringLiteral("검사유효기간"), QStringLiteral("제한속도"), QStringLiteral("장비중량"), QStringLiteral("최대 작업높이"),
            QStringLiteral("정격 적재하중"), QStringLiteral("작업대 정원"), QStringLiteral("아웃트리거 여부"), QStringLiteral("기타")},
        /* equip2 */ {},
        /* attach */ {},
        /* checks */ {QStringLiteral("작업대 · 안전난간 · 안전대 부착설비 확인"), QStringLiteral("유압 · 승강장치 · 비상하강장치 정상 여부"),
            QStringLiteral("아웃트리거 · 지반 지지력 확인"), QStringLiteral("적재하중(정격) 및 작업높이 확인"), QStringLiteral("상부 고압선 · 장애물 확인"),
            QStringLiteral("과상승방지장치 · 경보장치 작동 여부"), QStringLiteral("유도자 배치 및 신호방법 사전 협의 여부"),
            QStringLiteral("제한속도 지정 및 주지 여부"), QStringLiteral("작업계획서 근로자 교육 실시 여부")},
        /* methods */ {QStringLiteral("작업전 준비 및 점검 : 아웃트리거 설치 · 수평 확인, 장비 자체점검"),
            QStringLiteral("이동 및 설치 : 작업대 하강 후 이동, 지반 · 경사 확인"),
            QStringLiteral("고소작업 : 안전대 부착설비 체결, 정격하중 · 정원 준수, 무리한 반경 이동 금지"),
            QStringLiteral("작업종료 : 작업대 완전 하강 · 안전위치 정차 후 정지")},
        /* install */ {},
        /* dismantle */ {}
    },
    {QStringLiteral("cargo_truck"), QStringLiteral("차량계 하역운반기계"), QStringLiteral("화물자동차"), Recipe::vehicle,
        /* equip */ {QStringLiteral("장비명(차량모델)"), QStringLiteral("제조사"), QStringLiteral("차량등록번호"), QStringLiteral("제작연도"),
            QStringLiteral("구동형식"), QStringLiteral("보험여부"), QStringLiteral("보험유효기간"), QStringLiteral("정기검사일"),
            QStringLiteral("검사유효기간"), QStringLiteral("제한속도"), QStringLiteral("차량총중량"), QStringLiteral("최대 적재중량"),
            QStringLiteral("적재함 규격"), QStringLiteral("축수 · 축거"), QStringLiteral("크레인(카고) 정격하중"), QStringLiteral("기타")},
        /* equip2 */ {},
        /* attach */ {},
        /* checks */ {QStringLiteral("운전석 · 후사경 · 후방카메라 이상 유무 확인"), QStringLiteral("제동 · 조향 · 후진경보장치 정상 여부"),
            QStringLiteral("적재함 · 게이트 · (카고크레인) 유압 이상 유무"), QStringLiteral("결속장치(로프 · 벨트 · 체인) 상태 확인"),
            QStringLiteral("타이어 · 휠 볼트 · 등화 상태 확인"), QStringLiteral("상 · 하차장 지반 · 조도 · 상부 장애물 확인"),
            QStringLiteral("유도자 배치 및 상 · 하차 신호방법 협의 여부"), QStringLiteral("제한속도 지정 및 주지 여부"),
            QStringLiteral("작업계획서 근로자 교육 실시 여부")},
        /* methods */ {QStringLiteral("작업전 준비 및 점검 : 상 · 하차장 · 운반로 확인, 차량 자체점검"),
            QStringLiteral("적재 및 운행 : 편하중 금지 · 균등 적재 · 결속 확인, 유도자 신호 서행"),
            QStringLiteral("상 · 하차(하역) 작업 : 적재함 승강 시 전용 발판 · 안전대, 붕괴 · 낙하 방지, 하부 출입통제"),
            QStringLiteral("작업종료 : 결속 해제 안전확인 · 적재함 정리 후 정지")},
        /* install */ {},
        /* dismantle */ {}
    },
    {QStringLiteral("pile_driver"), QStringLiteral("기초공사용 기계"), QStringLiteral("항타기 · 항발기"), Recipe::crane,
        /* equip */ {QStringLiteral("장비명(형식)"), QStringLiteral("제조사"), QStringLiteral("등록번호"), QStringLiteral("제작연도"),
            QStringLiteral("구동형식"), QStringLiteral("보험여부"), QStringLiteral("보험유효기간"), QStringLiteral("정기검사일"),
            QStringLiteral("검사유효기간"), QStringLiteral("리더(파일) 높이"), QStringLiteral("권상능력"), QStringLiteral("해머 종류"),
            QStringLiteral("해머 중량"), QStringLiteral("최대 항타력"), QStringLiteral("접지압"), QStringLiteral("기타")},
        /* equip2 */ {},
        /* attach */ {},
        /* checks */ {QStringLiteral("리더 · 권상장치 · 와이어로프 상태 확인"), QStringLiteral("전도 방지(아웃트리거 · 받침) 설치 확인"),
            QStringLiteral("지반 지지력 및 침하 위험 확인"), QStringLiteral("권과방지 · 브레이크 정상 여부"),
            QStringLiteral("해머 · 훅 · 해지장치 상태 확인"), QStringLiteral("상부 고압선 · 장애물 확인"),
            QStringLiteral("신호수 배치 및 신호방법 협의 여부"), QStringLiteral("파일 인양 · 거치 시 유도로프 사용 확인"),
            QStringLiteral("작업계획서 근로자 교육 실시 여부")},
        /* methods */ {QStringLiteral("작업전 준비 및 점검 : 장비 조립 · 점검, 지반 보강, 신호체계 확인"),
            QStringLiteral("파일 인양 · 거치 : 리더 하부 · 선회반경 출입통제, 유도로프 사용"),
            QStringLiteral("항타 · 항발 작업 : 전도방지 조치 후 작업, 급선회 금지, 낙하물 주의"), QStringLiteral("작업종료 : 해머 하강 · 리더 안전 격납 · 정리")},
        /* install */ {},
        /* dismantle */ {}
    },
    {QStringLiteral("mobile_crane"), QStringLiteral("양중기"), QStringLiteral("이동식크레인"), Recipe::crane,
        /* equip */ {QStringLiteral("장비명(모델명)"), QStringLiteral("제조사"), QStringLiteral("등록번호"), QStringLiteral("제작연도"),
            QStringLiteral("구동형식"), QStringLiteral("보험여부"), QStringLiteral("보험유효기간"), QStringLiteral("정기검사일"),
            QStringLiteral("검사유효기간"), QStringLiteral("제한속도"), QStringLiteral("장비중량"), QStringLiteral("최대 정격총하중"),
            QStringLiteral("붐 길이(m)"), QStringLiteral("최대 작업반경"), QStringLiteral("최대 인양높이"), QStringLiteral("기타")},
        /* equip2 */ {},
        /* attach */ {},
        /* checks */ {QStringLiteral("운전자 자격(면허) 및 건강상태 확인"), QStringLiteral("와이어로프 · 훅 · 해지장치 상태 확인"),
            QStringLiteral("아웃트리거 최대인출 및 지반 지지력 확인"), QStringLiteral("권과방지 · 과부하방지 장치 정상 여부"),
            QStringLiteral("작업반경 · 정격하중표 확인"), QStringLiteral("상부 고압선 · 장애물 이격거리 확인"),
            QStringLiteral("줄걸이 상태 및 유자격자 배치 확인"), QStringLiteral("신호수 배치 및 신호방법 사전 협의 여부"),
            QStringLiteral("작업계획서 근로자 교육 실시 여부")},
        /* methods */ {QStringLiteral("작업전 준비 및 점검 : 장비 설치 · 아웃트리거 · 지반 확인, 줄걸이 점검"),
            QStringLiteral("인양 : 수직 인양 · 정격하중 준수, 신호수 유도에 따라 진행"),
            QStringLiteral("이동 · 내리기 : 인양물 하부 · 선회반경 출입통제, 급선회 · 급제동 금지"), QStringLiteral("작업종료 : 붐 격납 · 훅 고정, 장비 정리")},
        /* install */ {},
        /* dismantle */ {}
    },
    {QStringLiteral("tower_crane"), QStringLiteral("양중기"), QStringLiteral("타워크레인"), Recipe::crane,
        /* equip */ {QStringLiteral("장비명(모델명)"), QStringLiteral("제조사"), QStringLiteral("설치신고번호"), QStringLiteral("제작연도"),
            QStringLiteral("형식(T형/러핑형)"), QStringLiteral("보험여부"), QStringLiteral("보험유효기간"), QStringLiteral("정기검사일"),
            QStringLiteral("검사유효기간"), QStringLiteral("기초형식"), QStringLiteral("마스트 높이"), QStringLiteral("지브 길이"),
            QStringLiteral("최대 정격하중"), QStringLiteral("최대 자립고"), QStringLiteral("설치높이"), QStringLiteral("기타")},
        /* equip2 */ {},
        /* attach */ {},
        /* checks */ {QStringLiteral("설치 · 상승 검사 및 정기검사 확인"), QStringLiteral("와이어로프 · 훅 · 해지장치 상태 확인"),
            QStringLiteral("권과방지 · 과부하방지 · 비상정지 장치 정상 여부"), QStringLiteral("기초 · 마스트 · 브레이싱 고정 상태 확인"),
            QStringLiteral("작업반경 · 정격하중표 확인"), QStringLiteral("풍속계 · 경보장치 작동 여부"),
            QStringLiteral("신호수 배치 및 무선 신호방법 협의 여부"), QStringLiteral("인접 크레인 · 건물 간섭(충돌방지) 확인"),
            QStringLiteral("작업계획서 근로자 교육 실시 여부")},
        /* methods */ {QStringLiteral("작업전 준비 및 점검 : 장비 점검, 풍속 확인, 신호체계 확인"),
            QStringLiteral("인양 작업 : 자재 인양 · 이동, 정격하중 · 하중표 준수, 신호수 유도"),
            QStringLiteral("인양물 하부 출입통제 · 유도로프 사용, 순간풍속 15m/s↑ 운전중지"),
            QStringLiteral("작업종료 : 훅 상승 고정, 지브 웨더베인(자유선회) 상태 확인")},
        /* install */ {},
        /* dismantle */ {}
    },
    {QStringLiteral("drilling_rig"), QStringLiteral("양중기"), QStringLiteral("천공기"), Recipe::rig,
        /* equip */ {},
        /* equip2 */ {},
        /* attach */ {},
        /* checks */ {},
        /* methods */ {},
        /* install */ {},
        /* dismantle */ {}
    },
    {QStringLiteral("scaffold"), QStringLiteral("구조물 조립 · 해체"), QStringLiteral("비계"), Recipe::assembly,
        /* equip */ {},
        /* equip2 */ {},
        /* attach */ {QStringLiteral("구조계산서"), QStringLiteral("자재 시험성적서"), QStringLiteral("작업자 특별교육 이수증")},
        /* checks */ {QStringLiteral("자재(강관 · 클램프 · 발판) 상태 및 규격 확인"), QStringLiteral("기초 · 밑받침 · 침하 방지 확인"),
            QStringLiteral("벽이음 · 가새 설치 계획 확인"), QStringLiteral("작업발판 · 안전난간 · 낙하물방지망 확인"), QStringLiteral("승강설비 설치 확인"),
            QStringLiteral("작업구역 하부 출입통제 및 상부 자재 결속 확인"), QStringLiteral("작업자 안전대 · 안전모 착용 및 특별교육 이수 확인"),
            QStringLiteral("기상(강풍 · 강우 · 강설) 조건 확인"), QStringLiteral("작업계획서 근로자 교육 실시 여부")},
        /* methods */ {},
        /* install */ {QStringLiteral("자재 검수 · 기초 정리, 조립도 숙지 · 작업구획 통제"), QStringLiteral("하부→상부 순 조립, 규정 간격 벽이음 · 가새 설치"),
            QStringLiteral("작업발판 전면 설치 · 안전난간 · 낙하물방지망 설치")},
        /* dismantle */ {QStringLiteral("상부→하부 역순 해체, 벽이음 임의 선(先)해체 금지"), QStringLiteral("자재는 인양설비로 하강(투척 금지) · 낙하물 방지"),
            QStringLiteral("잔재 반출 · 정리 · 최종 점검")}
    },
    {QStringLiteral("formwork_shoring"), QStringLiteral("구조물 조립 · 해체"), QStringLiteral("동바리"), Recipe::assembly,
        /* equip */ {},
        /* equip2 */ {},
        /* attach */ {QStringLiteral("구조계산서"), QStringLiteral("자재 시험성적서"), QStringLiteral("콘크리트 강도 확인서")},
        /* checks */ {QStringLiteral("조립도 · 구조검토서 확인"), QStringLiteral("동바리 재료 · 규격 · 변형(휨) 상태 확인"),
            QStringLiteral("기초 지반 지지력 · 침하 방지 확인"), QStringLiteral("수평연결재 · 가새 설치 계획 확인"),
            QStringLiteral("콘크리트 타설 순서 · 편심 방지 계획 확인"), QStringLiteral("동바리 상 · 하부 고정 및 이음부 체결 상태 확인"),
            QStringLiteral("작업자 안전대 · 안전모 착용 및 특별교육 이수 확인"), QStringLiteral("타설 중 이상 감시(관측자) 배치 확인"),
            QStringLiteral("작업계획서 근로자 교육 실시 여부")},
        /* methods */ {},
        /* install */ {QStringLiteral("조립도 · 구조검토 확인, 자재 검수 · 지반 정리"), QStringLiteral("동바리 설치→수평연결재→거푸집 순 조립, 이음 3개 이상 볼트 고정"),
            QStringLiteral("수평연결재 규정 높이마다 설치, 타설 전 최종 점검")},
        /* dismantle */ {QStringLiteral("콘크리트 강도 확인 후 관리자 승인하 해체"), QStringLiteral("상부→하부 순 해체, 편하중 · 급충격 금지"),
            QStringLiteral("자재 인양설비 하강 · 정리 · 점검")}
    },
    {QStringLiteral("gang_form"), QStringLiteral("구조물 조립 · 해체"), QStringLiteral("갱폼"), Recipe::assembly,
        /* equip */ {},
        /* equip2 */ {},
        /* attach */ {QStringLiteral("갱폼 조립도 · 인양계획서"), QStringLiteral("자재 시험성적서"), QStringLiteral("작업자 특별교육 이수증")},
        /* checks */ {QStringLiteral("갱폼 자재 · 케이지 · 발판 상태 확인"), QStringLiteral("인양고리 · 앵커 · 고정볼트 상태 확인"),
            QStringLiteral("크레인 인양능력 · 신호체계 확인"), QStringLiteral("작업발판 · 안전난간 · 안전대 부착설비 확인"),
            QStringLiteral("낙하물 방지 · 하부 통제 계획 확인"), QStringLiteral("풍속 확인 및 강풍 대비 확인"),
            QStringLiteral("인양 전 고정볼트 해체 여부 재확인"), QStringLiteral("작업자 안전대 체결 · 특별교육 이수 확인"),
            QStringLiteral("작업계획서 근로자 교육 실시 여부")},
        /* methods */ {},
        /* install */ {QStringLiteral("고정볼트 해체 확인, 인양고리 · 앵커 점검, 하부 통제"), QStringLiteral("크레인 인양→상층 이동→고정, 유도로프 사용"),
            QStringLiteral("앵커 · 고정볼트 규정 토크 체결, 안전난간 복구")},
        /* dismantle */ {QStringLiteral("최상층부터 순차 해체 · 인양, 하부 전면 통제"), QStringLiteral("순간풍속 10m/s↑ 인양 중지, 유도로프 사용"),
            QStringLiteral("자재 반출 · 정리 · 점검")}
    },
    {QStringLiteral("construction_lift"), QStringLiteral("구조물 조립 · 해체"), QStringLiteral("건설용 리프트"), Recipe::assembly,
        /* equip */ {},
        /* equip2 */ {},
        /* attach */ {QStringLiteral("설치검사 · 정기검사 확인서"), QStringLiteral("리프트 설치도 · 기초도"), QStringLiteral("작업자 특별교육 이수증")},
        /* checks */ {QStringLiteral("설치검사 · 정기검사 확인"), QStringLiteral("마스트 · 브레싱 · 기초 고정 상태 확인"),
            QStringLiteral("방호울 · 출입문 인터록 정상 여부"), QStringLiteral("과부하방지 · 권과방지 · 비상정지 장치 확인"),
            QStringLiteral("낙하방지장치(캐치) 작동 여부"), QStringLiteral("적재하중 · 정원 표시 확인"), QStringLiteral("방호울 내 출입통제 상태 확인"),
            QStringLiteral("작업자 특별교육 이수 확인"), QStringLiteral("작업계획서 근로자 교육 실시 여부")},
        /* methods */ {},
        /* install */ {QStringLiteral("검사 확인, 기초 · 마스트 설치, 방호장치 점검"), QStringLiteral("마스트 상승(전문업체), 브레싱 고정, 신호체계 확인"),
            QStringLiteral("방호울 · 인터록 · 낙하방지장치 설치 · 시운전")},
        /* dismantle */ {QStringLiteral("최하층 정지 · 전원 차단 후 상부부터 순차 해체"), QStringLiteral("마스트 하강(전문업체), 방호울 · 자재 반출"),
            QStringLiteral("정리 · 점검")}
    },
    {QStringLiteral("gondola"), QStringLiteral("구조물 조립 · 해체"), QStringLiteral("곤도라"), Recipe::assembly,
        /* equip */ {},
        /* equip2 */ {},
        /* attach */ {QStringLiteral("설치검사 · 정기검사 확인서"), QStringLiteral("곤도라 설치도 · 지지대 계획"), QStringLiteral("작업자 특별교육 이수증")},
        /* checks */ {QStringLiteral("설치검사 · 정기검사 확인"), QStringLiteral("와이어로프 · 권상장치 · 브레이크 상태 확인"),
            QStringLiteral("지지대 · 카운터웨이트 고정 상태 확인"), QStringLiteral("과부하방지 · 권과방지 · 비상정지 장치 확인"),
            QStringLiteral("작업대 · 안전난간 · 안전대 부착설비 확인"), QStringLiteral("2차 안전로프(구명줄) 설치 확인"),
            QStringLiteral("풍속 확인 및 강풍 대비 확인"), QStringLiteral("작업자 안전대 체결 · 특별교육 이수 확인"),
            QStringLiteral("작업계획서 근로자 교육 실시 여부")},
        /* methods */ {},
        /* install */ {QStringLiteral("지지대 · 카운터웨이트 설치, 구명줄 설치, 검사 확인"), QStringLiteral("와이어로프 · 권상장치 점검, 작업대 시운전"),
            QStringLiteral("안전대 부착설비 · 2차 로프 확인 후 작업 개시")},
        /* dismantle */ {QStringLiteral("작업대 최하부 · 안전위치 격납 후 해체"), QStringLiteral("지지대 · 카운터웨이트 순차 해체 · 반출"),
            QStringLiteral("정리 · 점검")}
    },
    {QStringLiteral("crane_pile_driver"), QStringLiteral("양중 · 항타 병행작업"), QStringLiteral("크레인 + 항타기"), Recipe::crane,
        /* equip */ {QStringLiteral("장비명(모델명)"), QStringLiteral("제조사"), QStringLiteral("등록번호"), QStringLiteral("제작연도"),
            QStringLiteral("구동형식"), QStringLiteral("보험여부"), QStringLiteral("보험유효기간"), QStringLiteral("정기검사일"),
            QStringLiteral("검사유효기간"), QStringLiteral("제한속도"), QStringLiteral("장비중량"), QStringLiteral("최대 정격총하중"),
            QStringLiteral("붐 길이(m)"), QStringLiteral("최대 작업반경"), QStringLiteral("최대 인양높이"), QStringLiteral("기타")},
        /* equip2 */ {QStringLiteral("장비명/형식"), QStringLiteral("리더(파일) 높이"), QStringLiteral("권상능력"), QStringLiteral("해머 종류/중량"),
            QStringLiteral("제조사"), QStringLiteral("제작연도"), QStringLiteral("검사 유효기간"), QStringLiteral("접지압")},
        /* attach */ {},
        /* checks */ {QStringLiteral("크레인 운전자 자격 및 건강상태 확인"), QStringLiteral("와이어로프 · 훅 · 해지장치 · 정격하중표 확인"),
            QStringLiteral("아웃트리거 최대인출 및 지반 지지력 확인"), QStringLiteral("항타기 리더 · 권상장치 · 전도방지 설치 확인"),
            QStringLiteral("권과방지 · 과부하방지 장치 정상 여부"), QStringLiteral("상부 고압선 · 장애물 이격거리 확인"),
            QStringLiteral("신호수 배치 및 크레인 · 항타 동시작업 간섭 통제"), QStringLiteral("줄걸이 상태 및 유자격자 배치 확인"),
            QStringLiteral("작업계획서 근로자 교육 실시 여부")},
        /* methods */ {QStringLiteral("작업전 준비 및 점검 : 크레인 · 항타기 설치, 아웃트리거 · 지반 확인, 줄걸이 점검"),
            QStringLiteral("인양 및 거치 : 신호수 유도, 정격하중 준수, 파일 유도로프 사용"),
            QStringLiteral("병행 작업 : 크레인 · 항타 작업구역 분리 · 간섭 통제, 선회반경 출입통제"),
            QStringLiteral("작업종료 : 붐/리더 격납, 훅 · 해머 고정, 장비 정리")},
        /* install */ {},
        /* dismantle */ {}
    },
    };
    return sources;
}
// clang-format on

const QStringList machineAttachments = {QStringLiteral("건설기계 등록증"), QStringLiteral("검사증(정기)"),
                                        QStringLiteral("운전원 자격·면허 사본")};

// All the sections below are made through this helper. fields and defaults may be left out and are
// then empty. What the two lists mean depends on the block: an inputTable has its field names in
// fields; checkList, itemList and attachList have their starting entries in defaults;
// installDismantle uses both for step lists. personKind and circledNumbering are not parameters,
// so the callers that need them set them on the returned value.
WpSection section(const char* key, const char* title, WpBlock block, QStringList fields = {}, QStringList defaults = {})
{
    WpSection s;
    s.key = QString::fromUtf8(key);
    // The titles are Korean text in narrow literals, where a syllable takes three bytes in UTF-8;
    // fromLatin1 would turn each byte into a character of its own. The compiler must therefore
    // also encode narrow literals as UTF-8.
    s.title = QString::fromUtf8(title);
    s.block = block;
    // The lists arrive by value and are moved on. A caller that passes a list of its table row
    // pays for a shared handle, not for copies of the strings, because Qt lists share their data
    // until one of them is changed.
    s.fields = std::move(fields);
    s.defaults = std::move(defaults);
    return s;
}

// The key is "person" in every layout, while title and kind vary. Nothing ties those two together,
// so a caller that changes one must keep the other in step: the title naming 유도자 goes with
// operatorGuide, the one naming 신호수 with operator_, and the one naming 작업리더 with leader.
WpSection personSection(const char* title, WpPersonKind kind)
{
    WpSection s = section("person", title, WpBlock::personCharge);
    s.personKind = kind;
    return s;
}

// The key "equip" is a contract with WorkPlanType::equipFields, which searches for it, and through
// that with equipTypes: under another key the kind would vanish from the list of kinds with
// equipment.
WpSection equipSection(const QStringList& fields)
{
    return section("equip", "기계 장비 제원", WpBlock::inputTable, fields);
}

WpSection attachSection(const QStringList& defaults)
{
    // The empty braces have to stay: they fill the fields parameter so that the names land in
    // defaults. Both parameters are string lists, so leaving the braces out would still compile
    // and put the attachments in the wrong list.
    return section("attach", "첨부서류", WpBlock::attachList, {}, defaults);
}

// Takes no arguments because the vehicle and crane layouts use it unchanged. Its fields stay
// empty, whereas assemblySections uses the same block type with two drawing names in fields.
WpSection routeCapSection() { return section("routecap", "현장 경로 / 장비능력표", WpBlock::routeCapacity); }

WpSection checkSection(const QStringList& defaults)
{
    return section("check", "작업 전 점검사항", WpBlock::checkList, {}, defaults);
}

// Unlike checkSection this takes a title, since drilling_rig heads the section 작업방법 · 작업순서 and the
// vehicle and crane layouts 작업방법 (상세). The key stays "method" in both cases. Assembly plans have
// no such section; their work order is in "steps".
WpSection methodSection(const char* title, const QStringList& defaults)
{
    return section("method", title, WpBlock::itemList, {}, defaults);
}

// The installation and dismantling steps every new drilling-machine plan starts with.
WpSection drillingMachineSteps()
{
    // The two lists do not follow their parameter names: fields holds the dismantling steps,
    // starting with 로드·해머 분리, and defaults the installation steps, starting with 장비 반입·조립.
    // assemblySections fills an installDismantle block the same way round, so a reader of the
    // block can rely on one convention. Swapping the lists would compile and silently exchange the
    // two sequences.
    return section("steps", "설치 및 해체 작업순서", WpBlock::installDismantle,
                   {QStringLiteral("로드·해머 분리, 리더 하강·격납"), QStringLiteral("아웃트리거 해제, 장비 분해·상차"),
                    QStringLiteral("정리·점검·반출")},
                   {QStringLiteral("장비 반입·조립(리더·권상장치), 지반 보강·수평 확인"),
                    QStringLiteral("아웃트리거·받침 설치(전도방지), 신호체계 확인"),
                    QStringLiteral("리더 기립·고정, 로드·해머 장착 후 시운전")});
}

// Layout of the fifteen vehicle rows. It reads equip, checks and methods from the row and ignores
// equip2, attach, install and dismantle. The excavator, for example, ends up with six sections,
// among them sixteen equipment fields, the three shared attachments, nine checks and four method
// steps.
QList<WpSection> vehicleSections(const KindSource& k)
{
    // Position in this list is the only record of section order, as no number is set on a section.
    // Moving an entry moves the section in the catalogue for all vehicle kinds at once.
    QList<WpSection> list{personSection("운전원 · 유도자 및 작업지휘자 현황", WpPersonKind::operatorGuide),
                          equipSection(k.equip),
                          attachSection(machineAttachments),
                          routeCapSection(),
                          checkSection(k.checks),
                          methodSection("작업방법 (상세)", k.methods)};
    // drilling_machine is the one vehicle kind with installation and dismantling steps, which
    // gives it seven sections, the extra one last. The test goes by key, so renaming the key in
    // the table without changing it here would quietly drop the section.
    if (k.key == QStringLiteral("drilling_machine"))
        list.append(drillingMachineSteps());
    return list;
}

// Layout of pile_driver, mobile_crane, tower_crane and crane_pile_driver, with seven sections, or
// eight for the last of them. Compared with the vehicle layout it adds the lifting-capacity
// section before the checks and names a signaller (신호수) instead of a guide (유도자). The row's
// attach, install and dismantle lists are not read.
QList<WpSection> craneSections(const KindSource& k)
{
    // Only the first two sections are set here, so that the optional second machine table can
    // follow the first one directly; the rest is appended after the test.
    QList<WpSection> list{personSection("운전원 · 신호수 · 작업지휘자 현황", WpPersonKind::operator_),
                          equipSection(k.equip)};
    // An empty list leaves the section out altogether instead of adding an empty table. The title
    // is fixed to the pile driver, so another row that filled equip2 would have its machine under
    // that heading.
    if (!k.equip2.isEmpty())
        list.append(section("equip2", "항타기·항발기 제원", WpBlock::inputTable, k.equip2));
    list << attachSection(machineAttachments) << routeCapSection()
         << section("lift", "인양능력 검토", WpBlock::liftCapacity) << checkSection(k.checks)
         << methodSection("작업방법 (상세)", k.methods);
    return list;
}

// Layout of the five assembly rows, with five sections. It has no "equip" section, which is what
// keeps these kinds out of equipTypes. It is also the only layout that reads the row's own attach,
// install and dismantle lists; equip, equip2 and methods are ignored.
QList<WpSection> assemblySections(const KindSource& k)
{
    // The last entry passes dismantle as fields and install as defaults, the same way round as
    // drillingMachineSteps. For scaffold, fields begins with 상부→하부 역순 해체 and defaults with 자재 검수 ·
    // 기초 정리. Both are string lists, so the compiler cannot catch an exchange.
    return {personSection("작업리더 · 신호유도원 · 관리감독자 현황", WpPersonKind::leader),
            section("assembly", "조립도 / 상세도", WpBlock::routeCapacity,
                    {QStringLiteral("조립도"), QStringLiteral("상세도 / 배치도")}),
            attachSection(k.attach), checkSection(k.checks),
            section("steps", "작업방법 (설치 및 해체 작업순서)", WpBlock::installDismantle, k.dismantle, k.install)};
}

// Layout of drilling_rig, with all its texts written here, so it needs no table row. It has an
// image box for the route where the machine layouts have the routecap section, seven checks
// instead of nine, a section of safety rules that no other layout has, and neither attachments nor
// a lifting-capacity section.
QList<WpSection> drillingRigSections()
{
    WpSection rule = section("rule", "안전수칙 · 준수사항", WpBlock::itemList, {},
                             {QStringLiteral("작업 시작 전 작업계획서를 숙지하고 관련 근로자에게 교육한다."),
                              QStringLiteral("리더 하부 · 선회반경 내 출입을 통제한다."),
                              QStringLiteral("전도 방지 조치 후 작업하며 급선회를 금지한다."),
                              QStringLiteral("천공 중 로드 회전부 접근을 금지한다."),
                              QStringLiteral("강풍 · 악천후 시 작업을 중지한다."),
                              QStringLiteral("작업 종료 시 리더를 안전하게 격납한다.")});
    // No other section turns this flag on. methodSection uses the same itemList block and leaves
    // the flag alone, so it is what distinguishes the two item lists of this plan.
    rule.circledNumbering = true;
    // The equipment table is built with section directly because equipSection has a fixed title
    // and this one differs. The key must still be "equip": thanks to it drilling_rig counts among
    // the kinds with equipment, although the equip list in its table row is empty.
    return {
        personSection("운전원 · 신호수 · 작업지휘자 현황", WpPersonKind::operator_),
        section("equip", "기계 종류 및 능력 (장비 제원)", WpBlock::inputTable,
                {QStringLiteral("장비명(모델명)"), QStringLiteral("제조사"), QStringLiteral("등록번호"),
                 QStringLiteral("제작연도"), QStringLiteral("구동형식"), QStringLiteral("보험여부"),
                 QStringLiteral("보험유효기간"), QStringLiteral("정기검사일"), QStringLiteral("검사유효기간"),
                 QStringLiteral("제한속도"), QStringLiteral("장비중량"), QStringLiteral("선회반경"),
                 QStringLiteral("최대작업반경"), QStringLiteral("정격하중"), QStringLiteral("작업능력"),
                 QStringLiteral("기타")}),
        section("route", "운행경로 / 작업위치도", WpBlock::imageBox),
        checkSection({QStringLiteral("리더 · 로드 · 권상장치 상태 확인"),
                      QStringLiteral("전도 방지(아웃트리거 · 받침) 설치 확인"),
                      QStringLiteral("지반 지지력 및 침하 위험 확인"), QStringLiteral("권과방지 · 브레이크 정상 여부"),
                      QStringLiteral("상부 고압선 · 장애물 확인"), QStringLiteral("신호수 배치 및 신호방법 협의 여부"),
                      QStringLiteral("작업계획서 근로자 교육 실시 여부")}),
        rule,
        methodSection("작업방법 · 작업순서", {QStringLiteral("작업 전 : 장비 조립 · 점검, 지반 보강, 신호체계 확인"),
                                              QStringLiteral("작업 중 : 천공 작업, 신호수 유도에 따라 진행"),
                                              QStringLiteral("작업 후 : 로드 인발, 리더 격납, 정리")}),
    };
}

// Chooses the builder by recipe, not by category: drilling_rig is filed under 양중기 together with
// mobile_crane and tower_crane, yet goes to its own builder. The row is passed whole, and the
// builder picks the lists it needs.
QList<WpSection> sectionsOf(const KindSource& k)
{
    switch (k.recipe) {
    case Recipe::vehicle: return vehicleSections(k);
    case Recipe::crane: return craneSections(k);
    case Recipe::assembly: return assemblySections(k);
    case Recipe::rig: return drillingRigSections();
    }
    // Not reached for the four named values. The switch has no default label, so compilers that
    // check enum switches can warn about a recipe without a case; at run time such a kind would
    // still enter the catalogue, but without sections.
    return {};
}
} // namespace

// Joins both parts because the label alone is ambiguous: drilling_machine gives "차량계 건설기계 · 천공기"
// and drilling_rig "양중기 · 천공기". The separator also occurs inside some categories and labels, such
// as "구조물 조립 · 해체", so the text cannot be split back reliably.
QString WorkPlanType::typeText() const { return category + QStringLiteral(" · ") + label; }

// Finds the equipment fields by section key instead of position, so it does not depend on the
// layout. The result is a copy that callers may change without touching the catalogue. It is empty
// for a kind without an equipment section, as with the five assembly kinds.
QStringList WorkPlanType::equipFields() const
{
    // Stops at the first exact match. "equip2" does not equal "equip", so crane_pile_driver
    // returns the sixteen crane fields and not the eight of its pile driver.
    for (const WpSection& s : sections)
        if (s.key == QStringLiteral("equip"))
            return s.fields;
    return {};
}

// The lookups below all read this one list. Initialisation of a local static runs once even when
// several threads arrive together, so no lock is needed. The first call must not come from a
// static initialiser in another source file: the builders read the global machineAttachments,
// which might not be constructed by then.
const QList<WorkPlanType>& WorkPlanType::all()
{
    // The lambda lets the list be filled in a loop and still be const. Const matters here: an
    // append could move the elements and invalidate the pointers that byKey and equipTypes have
    // handed out.
    static const QList<WorkPlanType> catalogue = [] {
        QList<WorkPlanType> kinds;
        // This loop is the only reader of the table. It keeps the table's order, so the result
        // runs through twenty-five kinds, from excavator to crane_pile_driver.
        for (const KindSource& k : kindSources())
            kinds.append(WorkPlanType{k.key, k.category, k.label, sectionsOf(k)});
        return kinds;
    }();
    return catalogue;
}

// Linear search with a case-sensitive comparison: "tower_crane" finds its kind, "Tower_Crane"
// gives nullptr. The pointer leads into the static catalogue, so it stays valid until the program
// shuts down, must not be deleted, and can be compared by address because a kind exists once. An
// unknown key is an ordinary result, so callers have to test for nullptr.
const WorkPlanType* WorkPlanType::byKey(const QString& key)
{
    // Answers an unset key before all() is called, so this path never triggers building the
    // catalogue.
    if (key.isEmpty())
        return nullptr;
    // The loop variable has to be a reference into the catalogue; with a copy, the returned
    // address would be that of a local that is gone on return.
    for (const WorkPlanType& kind : all())
        if (kind.key == key)
            return &kind;
    return nullptr;
}

// Returns the fifteen vehicle kinds, the four crane kinds and drilling_rig, twenty out of
// twenty-five, in catalogue order. The list is new on each call, but it does not own what it
// points to: the pointers are the same ones byKey returns.
QList<const WorkPlanType*> WorkPlanType::equipTypes()
{
    QList<const WorkPlanType*> kinds;
    // The test looks at the finished sections, not at the table row; going by the row's equip list
    // would miss drilling_rig, whose fields exist only in its builder.
    for (const WorkPlanType& kind : all())
        if (!kind.equipFields().isEmpty())
            kinds.append(&kind);
    return kinds;
}

// Gives three titles in a fixed order: the operator or leader, then the person who signals or
// guides, then the one in charge. operator_ and operatorGuide differ only in the second, 신 호 수
// against 유 도 자. The blanks between syllables are part of the strings, so a comparison with 운전원
// would fail.
QStringList personTitles(WpPersonKind kind)
{
    switch (kind) {
    // The trailing underscore is needed because operator is a C++ keyword.
    case WpPersonKind::operator_:
        return {QStringLiteral("운 전 원"), QStringLiteral("신 호 수"), QStringLiteral("작업지휘자")};
    case WpPersonKind::operatorGuide:
        return {QStringLiteral("운 전 원"), QStringLiteral("유 도 자"), QStringLiteral("작업지휘자")};
    case WpPersonKind::leader:
        return {QStringLiteral("작업리더"), QStringLiteral("신호유도원"), QStringLiteral("관리감독자")};
    }
    return {};
}

} // namespace veltaro
