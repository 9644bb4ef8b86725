-- The user page lists the live accounts, newest first, and finds a new account's row by its
-- e-mail (the newest live one) to give it its site and AI flags.
create index if not exists profiles_live_idx on public.profiles (deleted_at, created_at);
create index if not exists profiles_email_live_idx on public.profiles (email, deleted_at, created_at);
