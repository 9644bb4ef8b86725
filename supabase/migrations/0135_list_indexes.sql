-- Every list is found through an index whose first columns are its filter and its order,
-- deleted_at included where the list keeps only live rows (ListQueryPlans, in the tests,
-- runs every service's list under EXPLAIN QUERY PLAN and names any that scans a table).

-- The notice board: live notices, pinned first, newest first.
create index if not exists notices_live_idx on public.notices (deleted_at, is_pinned, created_at);

-- Lists of every site's live records (the administrator's lists and the archive's rebuild).
create index if not exists photo_sheets_live_idx on public.photo_sheets (deleted_at, sheet_date);
create index if not exists ra_initial_live_idx on public.ra_initial (deleted_at, created_at);
create index if not exists ra_regular_live_idx on public.ra_regular (deleted_at, assessed_at);
create index if not exists ra_susi_live_idx on public.ra_susi (deleted_at, assessed_at);
create index if not exists ra_meeting_logs_live_idx on public.ra_meeting_logs (deleted_at, meet_date);
create index if not exists tbm_logs_live_idx on public.tbm_logs (deleted_at, tbm_date);
create index if not exists safety_council_logs_live_idx on public.safety_council_logs (deleted_at, meet_date);
create index if not exists work_plan_logs_live_idx on public.work_plan_logs (deleted_at, write_date, created_at);
create index if not exists work_permit_logs_live_idx on public.work_permit_logs (deleted_at, permit_date);
create index if not exists worker_profiles_live_idx on public.worker_profiles (deleted_at, submit_date, created_at);
create index if not exists safety_health_costs_live_idx on public.safety_health_costs (deleted_at, year_month, created_at);
create index if not exists environmental_costs_live_idx on public.environmental_costs (deleted_at, year_month, created_at);
create index if not exists site_files_live_idx on public.site_files (deleted_at, created_at);

-- An education log's attendees.
create index if not exists worker_profiles_education_log_idx on public.worker_profiles (education_log_id, deleted_at, created_at);

-- The monitor's newest errors.
create index if not exists error_logs_created_idx on public.error_logs (created_at);
