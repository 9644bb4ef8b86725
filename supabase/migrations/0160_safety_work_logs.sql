-- The safety work log's own columns: the PDF address other clients may keep, who wrote the
-- row, and an updated_at that every insert fills (the log's reader requires it).
alter table public.safety_work_logs add column if not exists pdf_url text;
alter table public.safety_work_logs add column if not exists created_by uuid;
alter table public.safety_work_logs alter column updated_at set default now();

-- hosted-only: begin
update public.safety_work_logs set updated_at = coalesce(created_at, now()) where updated_at is null;
-- hosted-only: end
