-- A deleted account ("삭제" on the user page sets profiles.deleted_at) cannot sign in: its
-- sign-in identity is banned for good, so the auth service refuses its password and its
-- refresh tokens whatever client asks; clearing deleted_at lifts the ban. The embedded
-- project refuses such a sign-in the same way ("user_banned").

-- hosted-only: begin
create or replace function public.ban_deleted_account() returns trigger
language plpgsql security definer set search_path = '' as $$
begin
  if new.deleted_at is distinct from old.deleted_at then
    update auth.users set banned_until = case when new.deleted_at is null then null else 'infinity'::timestamptz end
     where id = new.id;
  end if;
  return new;
end
$$;
revoke all on function public.ban_deleted_account() from public;

drop trigger if exists profiles_ban_deleted on public.profiles;
create trigger profiles_ban_deleted after update of deleted_at on public.profiles
  for each row execute function public.ban_deleted_account();

-- Accounts deleted before this migration.
update auth.users u set banned_until = 'infinity' from public.profiles p where p.id = u.id and p.deleted_at is not null;
-- hosted-only: end
