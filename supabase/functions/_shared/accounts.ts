// What both account functions share: the two clients, who the caller is, and the replies.
// The rule matches the embedded project's functions: the administrator manages every
// account; a site manager with a site creates workers on that site and manages its
// workers; everybody else, and a deactivated or deleted account, is refused.
import { createClient, type SupabaseClient } from "npm:@supabase/supabase-js@2.109.0";

export const roles = ["admin", "site_manager", "worker"];
const siteManagerRoles = ["site_manager", "hq_manager"];

export interface Caller {
  id: string;
  admin: boolean;
  siteId: string | null; // the site a site manager manages; null for the administrator
}

export function reply(status: number, body: Record<string, unknown>): Response {
  return new Response(JSON.stringify(body), {
    status,
    headers: { "Content-Type": "application/json; charset=utf-8" },
  });
}

export function refuse(status: number, message: string): Response {
  return reply(status, { error: message });
}

function env(name: string): string {
  const value = Deno.env.get(name);
  if (!value) throw new Error(`${name} is not set`);
  return value;
}

const noSession = { persistSession: false, autoRefreshToken: false, detectSessionInUrl: false };

// The service role: the auth admin interface and writes no caller may make itself.
export function serviceClient(): SupabaseClient {
  return createClient(env("SUPABASE_URL"), env("SUPABASE_SERVICE_ROLE_KEY"), { auth: noSession });
}

function bearerToken(request: Request): string {
  const header = request.headers.get("Authorization") ?? "";
  return header.toLowerCase().startsWith("bearer ") ? header.slice(7).trim() : "";
}

// The caller from its own token, its profile read with that token; a Response when refused.
export async function callerOf(request: Request): Promise<Caller | Response> {
  const token = bearerToken(request);
  if (!token) return refuse(401, "로그인이 필요합니다");
  const asCaller = createClient(env("SUPABASE_URL"), env("SUPABASE_ANON_KEY"), {
    auth: noSession,
    global: { headers: { Authorization: `Bearer ${token}` } },
  });
  const { data: signedIn, error: userError } = await asCaller.auth.getUser(token);
  if (userError || !signedIn?.user) return refuse(401, "로그인이 필요합니다");
  const { data: profile, error } = await asCaller
    .from("profiles")
    .select("role, site_id, is_active, deleted_at")
    .eq("id", signedIn.user.id)
    .maybeSingle();
  if (error) return refuse(500, `계정을 확인할 수 없습니다: ${error.message}`);
  const usable = profile && profile.is_active === true && profile.deleted_at == null;
  const admin = usable && profile.role === "admin";
  const manager = usable && siteManagerRoles.includes(profile.role) && !!profile.site_id;
  if (!admin && !manager) return refuse(403, "계정을 관리할 권한이 없습니다");
  return { id: signedIn.user.id, admin: !!admin, siteId: admin ? null : profile.site_id };
}

// The request's JSON object; {} for anything else, so every field reads as missing.
export async function bodyOf(request: Request): Promise<Record<string, unknown>> {
  try {
    const body = await request.json();
    return body && typeof body === "object" && !Array.isArray(body) ? body : {};
  } catch {
    return {};
  }
}

export function text(value: unknown): string {
  return typeof value === "string" ? value : "";
}

export function optionalText(value: unknown): string | null {
  return typeof value === "string" ? value : null;
}

export const weakPassword = "비밀번호는 6자 이상이어야 합니다";

const boundedFields: Record<string, string> = {
  display_name: "이름은",
  phone: "전화번호는",
  job_grade: "직급은",
  job_title: "직책은",
  email: "아이디는",
};

// Why a new account's profile was not written, in the embedded project's words: a text past
// its bound (23514) names the field, so the form can point at it; anything else keeps the
// database's reason only when it is the system's own Korean text.
export function profileRefusal(
  error: { code?: string; message?: string; details?: string | null } | null,
): Record<string, unknown> {
  if (error?.code !== "23514") {
    const reason = error?.message ?? "";
    return { error: /[\uAC00-\uD7A3]/.test(reason) ? `프로필을 만들 수 없습니다: ${reason}` : "프로필을 만들 수 없습니다" };
  }
  const bound = /^([a-z_]+) is at most (\d+) characters\.$/.exec(error.details ?? "");
  if (!bound || !Object.hasOwn(boundedFields, bound[1])) return { error: "입력한 내용이 너무 깁니다" };
  return { error: `${boundedFields[bound[1]]} ${bound[2]}자까지 입력할 수 있습니다`, field: bound[1] };
}

// Only POST, as the embedded project answers.
export function serveAccountFunction(handle: (request: Request, caller: Caller) => Promise<Response>) {
  return async (request: Request): Promise<Response> => {
    if (request.method !== "POST") return refuse(405, "POST 요청만 받습니다");
    try {
      const caller = await callerOf(request);
      return caller instanceof Response ? caller : await handle(request, caller);
    } catch (error) {
      return refuse(500, `서버 함수 오류: ${error instanceof Error ? error.message : String(error)}`);
    }
  };
}
