-- The hazard library: an entry with no owner (created_by null) is shared and read by every
-- account; any other entry only by its owner. Only the owner changes an entry, so shared
-- entries and shared inserts are the administrator's alone.
insert into access.rules (target, rule) values
  ('ra_library', 'read: shared or owner via created_by; write: owner via created_by')
on conflict (target) do update set rule = excluded.rule;
