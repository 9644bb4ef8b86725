create table public.posts (
  id uuid primary key default gen_random_uuid(),
  uploaded_by uuid default auth.uid(),
  created_at timestamptz default now()
);
