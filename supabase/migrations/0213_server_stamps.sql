-- When a worker's submission arrived is the server's to say: what the client sends as
-- created_at is replaced by the time of the insert and never changed afterwards. The
-- administrator (and the service itself) may still set it, to carry over older rows.

-- hosted-only: begin
create or replace function public.stamp_created_at() returns trigger
language plpgsql set search_path = '' as $$
begin
  if current_user not in ('authenticated', 'anon') or public.is_admin() then
    return new;
  end if;
  if tg_op = 'INSERT' then
    new.created_at := now();
  else
    new.created_at := old.created_at;
  end if;
  return new;
end
$$;
-- hosted-only: end

create or replace trigger qr_submissions_created_at before insert or update on public.qr_submissions
  for each row execute function public.stamp_created_at();
