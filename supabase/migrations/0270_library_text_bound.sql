-- A shared library entry is printed and shown in other people's assessments: its text has the
-- same bound as what the workers' forms write.
insert into access.text_limits (source, max_chars) values
  ('ra_library', '10000')
on conflict (source) do update set max_chars = excluded.max_chars;

-- hosted-only: begin
drop trigger if exists access_text_bound on public.ra_library;
create trigger access_text_bound before insert or update on public.ra_library
  for each row execute function access.bound_text(10000);
-- hosted-only: end
