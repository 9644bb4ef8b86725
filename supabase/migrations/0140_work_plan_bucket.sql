-- Section pictures of work plans (image boxes, picture grids, route and capacity slots).
-- Object keys are "<plan id>/<section key>_<epoch ms>.<ext>"; nothing removes them, since a
-- copied plan shares its source's pictures.
insert into storage.buckets (id, name, public) values
  ('work-plan', 'work-plan', true)
on conflict (id) do nothing;

insert into access.rules (target, rule) values
  ('bucket:work-plan', 'child of work_plan_logs via path1')
on conflict (target) do update set rule = excluded.rule;
