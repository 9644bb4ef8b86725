create table if not exists public.t (id uuid primary key, kind text, day date, site_id uuid);
create or replace view public.v with (security_invoker = true) as
select case kind when 'a' then 'x' when 'b' then 'y' else 'z' end as code, kind as label,
  case when kind = 'a' then 1 else null end as n, day, site_id
from public.t;
