// Creates an account: the sign-in identity and its profiles row, both before replying, so
// the desktop finds the row by e-mail right after. Body: email, password, display_name,
// role, phone, job_grade, job_title. A site manager's new worker is placed on its site.
import { bodyOf, optionalText, profileRefusal, refuse, reply, roles, serveAccountFunction, serviceClient, text, weakPassword } from "../_shared/accounts.ts";

Deno.serve(serveAccountFunction(async (request, caller) => {
  const body = await bodyOf(request);
  const email = text(body.email).trim();
  const displayName = text(body.display_name);
  const role = text(body.role);
  if (!email || !displayName.trim()) return refuse(400, "아이디와 이름을 입력해주세요");
  if (!roles.includes(role)) return refuse(400, `알 수 없는 역할입니다: ${role}`);
  if (!caller.admin && role !== "worker") return refuse(403, "현장관리자는 현장근로자 계정만 만들 수 있습니다");

  const service = serviceClient();
  const { data: made, error: authError } = await service.auth.admin.createUser({
    email,
    password: text(body.password),
    email_confirm: true,
  });
  if (authError || !made?.user) {
    if (authError?.code === "email_exists" || authError?.code === "user_already_exists") {
      return refuse(400, "이미 등록된 아이디입니다");
    }
    if (authError?.code === "weak_password") return refuse(400, weakPassword);
    return refuse(authError?.status ?? 500, `계정을 만들 수 없습니다: ${authError?.message ?? ""}`);
  }

  const id = made.user.id;
  const profile: Record<string, unknown> = {
    id,
    email: email.toLowerCase(),
    display_name: displayName,
    role,
    phone: optionalText(body.phone),
    job_grade: optionalText(body.job_grade),
    job_title: optionalText(body.job_title),
    is_active: true,
    // Both AI tabs start shown; the desktop writes the flags afterwards only when one is off.
    ai_test_enabled: true,
    ai_settings_enabled: true,
  };
  if (!caller.admin) profile.site_id = caller.siteId;
  // An upsert: the hosted database's sign-up trigger may already have made a bare row.
  const { data: rows, error } = await service.from("profiles").upsert(profile, { onConflict: "id" }).select("id");
  if (error || rows?.length !== 1) {
    // No identity without its profile: the next try with the same e-mail must be possible.
    await service.auth.admin.deleteUser(id);
    return reply(400, profileRefusal(error));
  }
  return reply(200, { user_id: id });
}));
