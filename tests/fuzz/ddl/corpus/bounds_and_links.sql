create table sites (id uuid primary key);
create table folders (id uuid primary key, site_id uuid);
create table logs (id uuid primary key, site_id uuid references sites (id), note text,
  sign text, extra jsonb, folder_id uuid references folders (id) on delete set null);
create table lines (id uuid primary key, log_id uuid references logs (id), line_of text);
insert into access.rules (target, rule) values ('lines', 'child of logs via log_id');
insert into access.text_limits (source, max_chars) values ('logs', '100');
insert into access.column_text_limits (source, column_name, max_chars) values
  ('logs', 'sign', '5000'), ('lines', 'line_of', '36');
insert into access.unbounded_text (source, column_name, reason) values ('logs', 'extra', '그대로');
insert into access.site_links (source, link, target) values ('logs', 'folder_id', 'folders');
insert into access.site_links (source, link, target, missing_ok) values ('lines', 'line_of', 'logs', true)
on conflict (source, link) do update set target = excluded.target, missing_ok = excluded.missing_ok;
