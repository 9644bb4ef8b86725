-- A site's list is found through an index on the site, the live mark and then the list's
-- whole order: with an index that stops short of the order's last column, SQLite prefers
-- walking every site's live rows in order to sorting one site's, and a site's list of 100
-- rows then reads the whole table. These replace the indexes they extend.

create index if not exists work_plan_logs_site_order_idx on public.work_plan_logs (site_id, deleted_at, write_date, created_at);
drop index if exists public.work_plan_logs_site_live_idx;

create index if not exists education_logs_site_order_idx on public.education_logs (site_id, deleted_at, log_date, created_at);
drop index if exists public.education_logs_site_live_idx;

create index if not exists safety_health_costs_site_order_idx on public.safety_health_costs (site_id, deleted_at, year_month, created_at);
drop index if exists public.safety_health_costs_site_live_idx;

create index if not exists environmental_costs_site_order_idx on public.environmental_costs (site_id, deleted_at, year_month, created_at);
drop index if exists public.environmental_costs_site_live_idx;

create index if not exists worker_profiles_site_order_idx on public.worker_profiles (site_id, deleted_at, submit_date, created_at);
drop index if exists public.worker_profiles_site_live_idx;
