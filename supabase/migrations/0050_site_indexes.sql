-- Every list is a site's rows, most of them only the live ones (deleted_at is null):
-- each table with site_id has an index that starts with site_id, and tables with
-- deleted_at carry it second, so a site's live rows are found without a scan and
-- in the list's order where the third column is the list's sort key.

create index if not exists profiles_site_live_idx on public.profiles (site_id, deleted_at);
create index if not exists photo_sheets_site_live_idx on public.photo_sheets (site_id, deleted_at, sheet_date);
create index if not exists tbm_workers_site_live_idx on public.tbm_workers (site_id, deleted_at, work_type);
create index if not exists worker_profiles_site_live_idx on public.worker_profiles (site_id, deleted_at, submit_date);
create index if not exists safety_work_logs_site_live_idx on public.safety_work_logs (site_id, deleted_at, log_date);
create index if not exists work_plan_logs_site_live_idx on public.work_plan_logs (site_id, deleted_at, write_date);
create index if not exists work_permit_logs_site_live_idx on public.work_permit_logs (site_id, deleted_at, permit_date);
create index if not exists safety_health_costs_site_live_idx on public.safety_health_costs (site_id, deleted_at, year_month);
create index if not exists environmental_costs_site_live_idx on public.environmental_costs (site_id, deleted_at, year_month);
create index if not exists sites_live_idx on public.sites (deleted_at, created_at);
