-- The document calendar reads the archive through this view: one row per archived
-- document, with a short ASCII code per type for the screen's colours. It runs with the
-- reader's rights, so the archive's site rule decides which rows a reader sees.
create or replace view public.document_calendar with (security_invoker = true) as
select
  case doc_type
    when '작업계획서' then 'work_plan'
    when '작업허가서' then 'work_permit'
    when '교육일지' then 'education'
    when 'TBM 일지' then 'tbm'
    when '위험성평가' then 'risk_assessment'
    when '위험성평가 회의록' then 'ra_meeting'
    when '일일안전·순회점검' then 'daily_check'
    when '체감온도 측정일지' then 'heat_index'
    when '안전업무일지' then 'safety_work'
    when '산업안전보건관리비' then 'safety_health_cost'
    when '환경관리비' then 'environmental_cost'
    when '사진대지' then 'photo_sheet'
    when '위험 및 조치확인서' then 'action_report'
    when '안전보건협의체 회의록' then 'safety_council'
    when '근로자 정보 및 보호구 지급대장' then 'ppe_ledger'
    else 'other'
  end as doc_type,
  doc_type as doc_label,
  source_doc_id as doc_id,
  site_id,
  work_date as doc_date,
  title,
  pdf_url
from public.document_archive;

-- hosted-only: begin
-- Read only, and only for signed-in accounts (the hosted default grants every right).
revoke all on public.document_calendar from anon, authenticated;
grant select on public.document_calendar to authenticated;
-- hosted-only: end
