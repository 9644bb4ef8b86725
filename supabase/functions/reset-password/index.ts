// Sets the password of the account with the given profile id. Body: user_id, new_password.
import { bodyOf, refuse, reply, serveAccountFunction, serviceClient, text, weakPassword } from "../_shared/accounts.ts";

const uuid = /^[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}$/i;
const notFound = "계정을 찾을 수 없습니다";

Deno.serve(serveAccountFunction(async (request, caller) => {
  const body = await bodyOf(request);
  const userId = text(body.user_id);
  if (!uuid.test(userId)) return refuse(404, notFound);

  const service = serviceClient();
  if (!caller.admin) {
    // A site manager manages the workers of its own site only.
    const { data: account, error } = await service.from("profiles").select("role, site_id").eq("id", userId).maybeSingle();
    if (error) return refuse(500, `계정을 확인할 수 없습니다: ${error.message}`);
    if (!account) return refuse(404, notFound);
    if (account.role !== "worker" || account.site_id !== caller.siteId) {
      return refuse(403, "이 계정을 관리할 권한이 없습니다");
    }
  }
  const { error } = await service.auth.admin.updateUserById(userId, { password: text(body.new_password) });
  if (error) {
    if (error.status === 404 || error.code === "user_not_found") return refuse(404, notFound);
    if (error.code === "weak_password") return refuse(400, weakPassword);
    return refuse(error.status ?? 500, `비밀번호를 바꿀 수 없습니다: ${error.message}`);
  }
  return reply(200, { ok: true });
}));
