-- One live site of one name. "현장 관리" and "ID/PW 생성" both make sites, and two live
-- sites of one name cannot be told apart in any list or drop-down. Names are compared
-- trimmed. Sites stored under one name before this migration are kept as they are and stay
-- editable (nothing is renamed or merged; the office decides which to delete); from now on a
-- new site, a rename or a restore that would make such a pair is refused, on the server,
-- whoever writes. A unique index cannot do this: it cannot be made over pairs already stored.

-- hosted-only: begin
create or replace function public.refuse_second_live_site_name() returns trigger
language plpgsql security definer set search_path = '' as $$
begin
  if new.deleted_at is not null then
    return new;
  end if;
  if tg_op = 'UPDATE' and old.deleted_at is null and btrim(old.name) = btrim(new.name) then
    return new;
  end if;
  -- Two writers of one name wait here for each other, so both cannot pass the check below
  -- (which, in a volatile function, sees what the first one committed).
  perform pg_advisory_xact_lock(hashtext('public.sites.name:' || btrim(new.name)));
  -- Security definer: every live site counts, also those the writer's rules hide.
  if exists (select 1 from public.sites other
             where other.deleted_at is null and other.id <> new.id and btrim(other.name) = btrim(new.name)) then
    raise exception using errcode = 'unique_violation', message = '같은 이름의 현장이 이미 있습니다';
  end if;
  return new;
end
$$;
-- hosted-only: end

create or replace trigger sites_one_live_name before insert or update on public.sites
  for each row execute function public.refuse_second_live_site_name();
